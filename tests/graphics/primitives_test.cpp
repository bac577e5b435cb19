// Colours, pen moves, dots, lines, boxes and the drawing commands, read back
// pixel by pixel from off-screen canvases.
#include <SDL.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics.hpp"
#include "support.hpp"

using namespace genv;
using namespace support;

namespace {

// A canvas whose pen can be placed anywhere on it, and read back.
struct probe : canvas {
    using canvas::canvas;
    // move_point takes an offset, so the pen is subtracted from the target. A failed ASSERT_TRUE
    // returns from place() only: the calling test is marked as failed but goes on.
    void place(int x, int y) {
        ASSERT_TRUE(move_point(x - pen_x, y - pen_y)) << "(" << x << ", " << y << ") is off the surface";
    }
    std::uint32_t colour() const { return pen_color; }
    template <typename T>
    int sign(const T& v) {
        return sgn(v);
    }
};

// Each component keeps its low eight bits and is not clamped: 256, -1 and 300 become 0x00, 0xFF
// and 0x2C, which pack into 0x00FF2C with red in the highest of the three bytes.
TEST(Colour, ComponentsAreCutToEightBits) {
    struct row {
        int r, g, b;
        std::uint32_t want;
    } rows[] = {
        {0, 0, 0, 0x000000},          {255, 255, 255, 0xFFFFFF},   {256, -1, 300, 0x0000FF2C},
        {0x12, 0x34, 0x56, 0x123456}, {-256, 511, 1024, 0x00FF00},
    };
    for (const auto& r : rows) {
        probe c(4, 4);
        c.set_color(r.r, r.g, r.b);
        EXPECT_EQ(c.colour(), r.want) << "set_color(" << r.r << ", " << r.g << ", " << r.b << ")";
    }
}

TEST(Colour, FreshCanvasDrawsWhite) {
    canvas c(10, 10);
    c << move_to(3, 3) << line(1, 0);
    EXPECT_TRUE(pixel_is(c, 3, 3, 0xFFFFFF));
}

// The pen starts at half of each size, rounded down: 2 x 9 gives (1, 4), and 1 x 1 gives (0, 0),
// its one pixel. A canvas built with its sizes must agree with one given them through open().
TEST(Canvas, OpenCentresThePen) {
    struct row {
        unsigned w, h;
        int x, y;
    } rows[] = {{7, 5, 3, 2}, {1, 1, 0, 0}, {100, 100, 50, 50}, {2, 9, 1, 4}};
    for (const auto& r : rows) {
        canvas c;
        EXPECT_TRUE(c.open(r.w, r.h));
        EXPECT_EQ(c.x(), r.x) << r.w << "x" << r.h;
        EXPECT_EQ(c.y(), r.y) << r.w << "x" << r.h;
        EXPECT_EQ(c.width(), static_cast<int>(r.w));
    }
    canvas c(7, 5);
    EXPECT_EQ(c.x(), 3);
    EXPECT_EQ(c.y(), 2);
}

TEST(Canvas, SizesBeyondSdlsLimitsGiveNoSurface) {
    for (const int w : {-5, 16384, INT_MAX}) {
        canvas c(w, 10);
        EXPECT_EQ(c.width(), 0) << "width " << w;
        // A canvas that got no surface must still accept a chain of commands; this line passes by
        // not crashing.
        c << move_to(0, 0) << box(3, 3) << line(5, 5) << text("x");
    }
    canvas c;
    EXPECT_FALSE(c.open(100, 40000));
    EXPECT_EQ(c.x(), 50) << "the pen is set even when there is no surface";
    EXPECT_EQ(c.y(), 20000);
    EXPECT_TRUE(c.open(16383, 1)) << "the widest surface";
    EXPECT_TRUE(c.open(1, 32767)) << "the tallest surface";
}

// The rows share one canvas, so each starts where the one before left the pen, and reordering them
// changes the expected values. A refused move leaves both coordinates alone. In the last row the
// pen is at (0, 99), where 99 + INT_MAX does not fit an int, so a bounds check made on the plain
// sum would overflow.
TEST(MovePoint, OnlyWholeMovesOntoTheSurface) {
    probe c(100, 100);
    c.place(0, 0);
    struct row {
        int dx, dy;
        bool moved;
        int x, y;
    } rows[] = {
        {-1, 0, false, 0, 0},  {0, -1, false, 0, 0},  {99, 99, true, 99, 99},     {1, 0, false, 99, 99},
        {0, 1, false, 99, 99}, {-99, 0, true, 0, 99}, {INT_MIN, 0, false, 0, 99}, {INT_MAX, INT_MAX, false, 0, 99},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(c.move_point(r.dx, r.dy), r.moved) << "move_point(" << r.dx << ", " << r.dy << ")";
        EXPECT_EQ(c.x(), r.x);
        EXPECT_EQ(c.y(), r.y);
    }
}

TEST(Sgn, GivesTheSign) {
    probe c;
    EXPECT_EQ(c.sign(-7), -1);
    EXPECT_EQ(c.sign(0), 0);
    EXPECT_EQ(c.sign(42), 1);
    EXPECT_EQ(c.sign(INT_MIN), -1);
    // Catches a conversion to int, which would turn -0.5 into 0.
    EXPECT_EQ(c.sign(-0.5), -1);
}

// dx and dy are offsets, not lengths, so dx = 4 plots five pixels, x0 to x0 + 4.
struct line_case {
    int x0, y0, dx, dy;
    std::vector<point> plotted;
    point pen;
};

class DrawLine : public ::testing::TestWithParam<line_case> {};

TEST_P(DrawLine, PlotsTheseExactPixels) {
    const line_case& lc = GetParam();
    probe c(100, 100);
    c.place(lc.x0, lc.y0);
    c.draw_line(lc.dx, lc.dy);
    // The list becomes a set here, so neither the order of plotting nor a pixel plotted twice is
    // checked.
    EXPECT_TRUE(same_points(painted(c), {lc.plotted.begin(), lc.plotted.end()}));
    EXPECT_EQ(point(c.x(), c.y()), lc.pen);
}

// For the offset (3, 1) the true line is at y = 0.67 when x = 2, yet y stays 0 until x = 3:
// rounding to the nearest row would fail this case. The INT_MIN and INT_MAX rows need a line that
// stops at the edge without first adding up its end, as 98 + INT_MAX overflows an int.
INSTANTIATE_TEST_SUITE_P(Bresenham, DrawLine,
                         ::testing::Values(
                             // the side step falls at the end of each run
                             line_case{0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}, {4, 2}},
                             line_case{0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}, {3, 1}},
                             line_case{0, 0, 1, 3, {{0, 0}, {0, 1}, {0, 2}, {1, 3}}, {1, 3}},
                             line_case{0, 0, 0, 0, {{0, 0}}, {0, 0}},
                             line_case{10, 10, 3, 3, {{10, 10}, {11, 11}, {12, 12}, {13, 13}}, {13, 13}},
                             line_case{10, 10, -4, -2, {{10, 10}, {9, 10}, {8, 9}, {7, 9}, {6, 8}}, {6, 8}},
                             line_case{10, 10, -2, 4, {{10, 10}, {10, 11}, {9, 12}, {9, 13}, {8, 14}}, {8, 14}},
                             line_case{10, 10, 0, -3, {{10, 10}, {10, 9}, {10, 8}, {10, 7}}, {10, 7}},
                             // stopped at the edge: the pen stays on the last pixel drawn
                             line_case{97, 50, 10, 0, {{97, 50}, {98, 50}, {99, 50}}, {99, 50}},
                             line_case{0, 0, 2, -1, {{0, 0}, {1, 0}}, {1, 0}},
                             line_case{1, 98, -5, 5, {{1, 98}, {0, 99}}, {0, 99}},
                             line_case{50, 1, 0, INT_MIN, {{50, 1}, {50, 0}}, {50, 0}},
                             line_case{98, 50, INT_MAX, INT_MAX, {{98, 50}, {99, 51}}, {99, 51}}));

// An empty `filled` stands for a refused box, and `pen` is then (x0, y0) again.
struct box_case {
    int x0, y0, dx, dy;
    std::set<point> filled;
    point pen;
};

class DrawBox : public ::testing::TestWithParam<box_case> {};

// Unlike a line, a box is not cut at the edge: if its far corner lies off the surface, no pixel is
// filled and the pen does not move.
TEST_P(DrawBox, FillsWholeOrNothing) {
    const box_case& bc = GetParam();
    probe c(100, 100);
    c.place(bc.x0, bc.y0);
    c.draw_box(bc.dx, bc.dy);
    EXPECT_TRUE(same_points(painted(c), bc.filled));
    EXPECT_EQ(point(c.x(), c.y()), bc.pen);
}

// From (10, 10) the offset (-3, 2) names the far corner (7, 12): 4 x 3 = 12 pixels with both
// corners in, and the pen ends on that corner. From x = 95 an offset of 10 reaches 105, past 99,
// so nothing is filled although part of the box would fit.
INSTANTIATE_TEST_SUITE_P(Corners, DrawBox,
                         ::testing::Values(box_case{10, 10, -3, 2, rect(7, 10, 10, 12), {7, 12}},
                                           box_case{10, 10, 0, 0, rect(10, 10, 10, 10), {10, 10}},
                                           box_case{10, 10, 4, -3, rect(10, 7, 14, 10), {14, 7}},
                                           box_case{0, 0, 99, 99, rect(0, 0, 99, 99), {99, 99}},
                                           box_case{95, 10, 10, 5, {}, {95, 10}}, box_case{5, 5, -6, 0, {}, {5, 5}},
                                           box_case{5, 5, 0, 95, {}, {5, 5}},
                                           box_case{5, 5, INT_MIN, INT_MIN, {}, {5, 5}},
                                           box_case{5, 5, INT_MAX, 0, {}, {5, 5}}));

// A length counts pixels and an offset counts steps, so a non-zero length moves one towards zero:
// 5 becomes 4 and fills x from 10 to 14, -5 becomes -4 and fills x from 6 to 10. A single zero
// length stays an offset of 0, one pixel thick. With both zero nothing is drawn, whereas
// draw_box(0, 0) itself fills the pen's pixel.
TEST(CallWithRel, LengthsBecomeOffsets) {
    struct row {
        int w, h;
        std::set<point> filled;
        point pen;
    } rows[] = {
        {5, 3, rect(10, 10, 14, 12), {14, 12}}, {-5, 3, rect(6, 10, 10, 12), {6, 12}},
        {0, 4, rect(10, 10, 10, 13), {10, 13}}, {4, 0, rect(10, 10, 13, 10), {13, 10}},
        {1, 1, rect(10, 10, 10, 10), {10, 10}}, {0, 0, {}, {10, 10}},
    };
    for (const auto& r : rows) {
        probe c(100, 100);
        c.place(10, 10);
        c.call_with_rel(&canvas::draw_box, r.w, r.h);
        EXPECT_TRUE(same_points(painted(c), r.filled)) << "box lengths " << r.w << ", " << r.h;
        EXPECT_EQ(point(c.x(), c.y()), r.pen) << "box lengths " << r.w << ", " << r.h;
    }
}

// box and line take lengths, move_to and line_to positions. Hence line(0, 0) draws nothing, while
// line_to the pen's own position draws one pixel. The lambdas must capture nothing, or they would
// not convert to the plain function pointer `draw`.
TEST(Commands, BoxAndLineTakeLengths) {
    struct row {
        const char* what;
        void (*draw)(canvas&);
        std::set<point> filled;
        point pen;
    } rows[] = {
        {"box(5, 3)", [](canvas& c) { c << move_to(10, 10) << box(5, 3); }, rect(10, 10, 14, 12), {14, 12}},
        {"box(-5, 3)", [](canvas& c) { c << move_to(10, 10) << box(-5, 3); }, rect(6, 10, 10, 12), {6, 12}},
        {"box(0, 4)", [](canvas& c) { c << move_to(20, 20) << box(0, 4); }, rect(20, 20, 20, 23), {20, 23}},
        {"box(0, 0)", [](canvas& c) { c << move_to(20, 20) << box(0, 0); }, {}, {20, 20}},
        {"line(0, 0)", [](canvas& c) { c << move_to(20, 20) << line(0, 0); }, {}, {20, 20}},
        {"line(10, 0)", [](canvas& c) { c << move_to(0, 0) << line(10, 0); }, rect(0, 0, 9, 0), {9, 0}},
        {"line(1, 0)", [](canvas& c) { c << move_to(0, 0) << line(1, 0); }, rect(0, 0, 0, 0), {0, 0}},
        {"line_to(3, 1)",
         [](canvas& c) { c << move_to(0, 0) << line_to(3, 1); },
         {{0, 0}, {1, 0}, {2, 0}, {3, 1}},
         {3, 1}},
        {"line_to the pen", [](canvas& c) { c << move_to(7, 8) << line_to(7, 8); }, {{7, 8}}, {7, 8}},
        {"move_to off the surface",
         [](canvas& c) { c << move_to(5, 5) << move_to(700, 10) << box(5, 5); },
         rect(5, 5, 9, 9),
         {9, 9}},
        {"move_to(-1, 0) is ignored",
         [](canvas& c) { c << move_to(3, 3) << move_to(-1, 0) << box(1, 1); },
         rect(3, 3, 3, 3),
         {3, 3}},
        {"box past the edge", [](canvas& c) { c << move_to(90, 10) << box(20, 5); }, {}, {90, 10}},
        {"line(-INT_MAX, 0)", [](canvas& c) { c << move_to(2, 2) << line(-INT_MAX, 0); }, rect(0, 2, 2, 2), {0, 2}},
    };
    for (const auto& r : rows) {
        canvas c(100, 100);
        r.draw(c);
        EXPECT_TRUE(same_points(painted(c), r.filled)) << r.what;
        EXPECT_EQ(point(c.x(), c.y()), r.pen) << r.what;
    }
    // line and line_to draw the same ten pixels
    canvas a(30, 30), b(30, 30);
    // Ten pixels from x = 4 end at 4 + 10 - 1 = 13, which is the position line_to needs.
    a << move_to(4, 4) << line(10, 0);
    b << move_to(4, 4) << line_to(13, 4);
    EXPECT_TRUE(same_points(painted(a), painted(b)));
}

TEST(Commands, PenAndColourCarryOverBetweenChains) {
    canvas c(20, 20);
    c << move_to(2, 2) << color(10, 20, 30);
    // The box covers x = 2 and 3 and leaves the pen on (3, 2), so the line(1, 0) below draws that
    // same pixel again and x stays 3.
    c << box(2, 1);
    EXPECT_TRUE(pixel_is(c, 2, 2, 0x0A141E));
    EXPECT_TRUE(pixel_is(c, 3, 2, 0x0A141E));
    c << line(1, 0);
    EXPECT_TRUE(pixel_is(c, 3, 2, 0x0A141E));
    EXPECT_EQ(c.x(), 3);
}

TEST(Commands, RecordsStoreTheirArguments) {
    // -3u wraps to a large unsigned value; stored as an int it must come back as -3.
    const move_to m(-3u, 4);
    EXPECT_EQ(m.pos_x, -3);
    const line_to l(static_cast<unsigned>(-7), 2);
    EXPECT_EQ(l.pos_x, -7);
    EXPECT_EQ(text('x').str, "x");
    EXPECT_EQ(text(std::string("ab")).str, "ab");
    const color col(1, 2, 3);
    // Each component gets its own decimal place, 1 + 20 + 300, so swapping two of them changes the
    // sum.
    EXPECT_EQ(col.red + col.green * 10 + col.blue * 100, 321);
}

TEST(Commands, RefreshOnAPlainCanvasChangesNothing) {
    canvas c(5, 5);
    c << move_to(1, 1) << box(1, 1) << refresh;
    EXPECT_TRUE(same_points(painted(c), {{1, 1}}));
    EXPECT_EQ(c.x(), 1);
}

// Without a surface every drawing operation does nothing.
TEST(NoSurface, DrawingDoesNothing) {
    canvas c;
    EXPECT_EQ(c.width(), 0);
    EXPECT_FALSE(c.move_point(0, 0));
    c.draw_dot();
    c.draw_line(5, 5);
    c.draw_box(3, 3);
    c.draw_text("abc");
    c << move_to(1, 1) << box(4, 4) << line(3, 3) << text("x") << refresh;
    canvas src(4, 4);
    // Both directions are tried: into the canvas without a surface, then out of it. src is never
    // drawn on, so a pixel found in it could only come from the blit.
    c.blitfrom(src, -1, -1, -1, -1, 0, 0);
    src.blitfrom(c, -1, -1, -1, -1, 0, 0);
    EXPECT_TRUE(painted(src).empty());
    TempDir dir;
    const std::filesystem::path file = dir.path() / "never-written.bmp";
    // A failed save must be reported and must not leave an empty file behind.
    EXPECT_FALSE(c.save(file.string()));
    EXPECT_FALSE(std::filesystem::exists(file));
    const canvas copy(c);
    EXPECT_EQ(copy.width(), 0);
}

}  // namespace
