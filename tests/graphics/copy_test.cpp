// Copies between canvases: the copy constructor, blitfrom with and without
// transparency, and saving to BMP.
#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "graphics.hpp"
#include "support.hpp"

using namespace genv;
using namespace support;

namespace {

// A 40 x 30 source: a red 10 x 10 square at (5, 5) on black, a green dot at (39, 29).
canvas make_source() {
    // The square covers columns and rows 5 to 14. The dot sits on the last pixel, so a copy that
    // is one row or column short loses it.
    canvas c(40, 30);
    c << move_to(5, 5) << color(255, 0, 0) << box(10, 10);
    c << move_to(39, 29) << color(0, 255, 0) << box(1, 1);
    return c;
}

// A 50 x 50 target filled with blue.
canvas make_target() {
    canvas t(50, 50);
    t << move_to(0, 0) << color(0, 0, 255) << box(50, 50);
    return t;
}

// A canvas made without a size has no pixels to duplicate, and copying it must give another such
// canvas.
TEST(Copy, WithoutSurfaceStaysWithout) {
    canvas c;
    canvas copy(c);
    EXPECT_EQ(copy.width(), 0);
    EXPECT_EQ(copy.height(), 0);
}

TEST(Copy, IsDeepAndIndependent) {
    canvas c = make_source();
    // Only the pen and the colour change here and nothing is drawn, so the copy has to carry both
    // over as state.
    c << move_to(12, 7) << color(1, 2, 3);
    canvas copy(c);
    ASSERT_EQ(copy.width(), 40);
    ASSERT_EQ(copy.height(), 30);
    EXPECT_EQ(copy.x(), 12);
    EXPECT_EQ(copy.y(), 7);
    EXPECT_TRUE(same_points(painted(copy), painted(c)));
    // same colour, and drawing on one leaves the other alone
    copy << box(1, 1);
    // The copy had no move_to or color of its own, so this pixel shows that it took over the pen
    // and the colour. The original still has the red of its square there.
    EXPECT_TRUE(pixel_is(copy, 12, 7, 0x010203));
    EXPECT_TRUE(pixel_is(c, 12, 7, 0xFF0000));
    c << move_to(0, 0) << box(1, 1);
    EXPECT_TRUE(pixel_is(copy, 0, 0, 0x000000));
}

// White text on black: blended text has pixels between black and white at
// its edges, solid text has none. A copy of a canvas with a TrueType font
// opens the font again and renders it blended, whatever the original does.
TEST(Copy, RendersItsTrueTypeFontBlended) {
    // Counts the pixels that are neither black nor white; the mask drops the byte above the three
    // colours.
    const auto intermediate = [](const canvas& c) {
        int n = 0;
        for (int y = 0; y < c.height(); ++y)
            for (int x = 0; x < c.width(); ++x) {
                const std::uint32_t v = c.pixel(x, y) & 0xFFFFFF;
                if (v != 0 && v != 0xFFFFFF) ++n;
            }
        return n;
    };
    const auto write = [](canvas& c) { c << move_to(2, 2) << color(255, 255, 255) << text("Wavy sails"); };
    for (const bool blended : {false, true}) {
        SCOPED_TRACE(blended ? "blended original" : "solid original");
        canvas c(120, 40);
        ASSERT_TRUE(c.load_font(DEJAVU_SANS, 20, blended));
        canvas copy(c);
        ASSERT_GT(copy.cascent(), 13) << "the copy has the TrueType font, not the built-in one";
        EXPECT_EQ(copy.twidth("Wavy sails"), c.twidth("Wavy sails"));
        write(c);
        write(copy);
        ASSERT_FALSE(painted(copy).empty());
        if (blended)
            EXPECT_GT(intermediate(c), 0) << "the blended original";
        else
            EXPECT_EQ(intermediate(c), 0) << "the solid original";
        EXPECT_GT(intermediate(copy), 0) << "the copy renders blended";
    }
}

// Columns 0 to 39 and rows 0 to 29 are covered, so (40, 0) and (0, 30) are the first points past
// the copy and stay blue. Without transparency the black of the source covers too.
TEST(Blit, MinusOneMeansTheWholeSource) {
    canvas src = make_source();
    canvas t = make_target();
    t.blitfrom(src, -1, -1, -1, -1, 0, 0);
    EXPECT_TRUE(pixel_is(t, 0, 0, 0x000000));
    EXPECT_TRUE(pixel_is(t, 5, 5, 0xFF0000));
    EXPECT_TRUE(pixel_is(t, 39, 29, 0x00FF00));
    EXPECT_TRUE(pixel_is(t, 40, 0, 0x0000FF));
    EXPECT_TRUE(pixel_is(t, 0, 30, 0x0000FF));
}

// The offset (3, 4) takes the square's corner from (5, 5) to (8, 9) and the dot from (39, 29) to
// (42, 33). The point (20, 20) comes from the black source pixel (17, 16), so it stays blue.
TEST(Blit, TransparentSourceKeepsTheTargetUnderBlack) {
    canvas src = make_source();
    src.set_transparent(true);
    canvas t = make_target();
    t.blitfrom(src, -1, -1, -1, -1, 3, 4);
    EXPECT_TRUE(pixel_is(t, 3, 4, 0x0000FF)) << "black source pixel must not cover";
    EXPECT_TRUE(pixel_is(t, 8, 9, 0xFF0000));
    EXPECT_TRUE(pixel_is(t, 42, 33, 0x00FF00));
    EXPECT_TRUE(pixel_is(t, 20, 20, 0x0000FF));
}

// The flag works both ways: once cleared, black covers the target again,
// however often the canvas was a transparent source before; its copies too.
TEST(Blit, ClearingTransparencyCopiesBlackAgain) {
    canvas src = make_source();
    // The second round sets the flag on a canvas that has already been copied from in both states.
    // Each blit gets a fresh blue target, since pixels left by an earlier one would hide the
    // result.
    for (int round = 0; round < 2; ++round) {
        src.set_transparent(true);
        canvas keyed = make_target();
        keyed.blitfrom(src, -1, -1, -1, -1, 0, 0);
        EXPECT_TRUE(pixel_is(keyed, 0, 0, 0x0000FF)) << "round " << round << ": transparent";
        src.set_transparent(false);
        canvas plain = make_target();
        plain.blitfrom(src, -1, -1, -1, -1, 0, 0);
        EXPECT_TRUE(pixel_is(plain, 0, 0, 0x000000)) << "round " << round << ": black must cover again";
        EXPECT_TRUE(pixel_is(plain, 8, 8, 0xFF0000)) << "round " << round;
        const canvas copy(src);
        canvas from_copy = make_target();
        from_copy.blitfrom(copy, -1, -1, -1, -1, 0, 0);
        EXPECT_TRUE(pixel_is(from_copy, 0, 0, 0x000000)) << "round " << round << ": a copy of a cleared canvas";
    }
}

// The points follow from the clipping. With x = -5, source column 0 lands on target column 5, so
// the red at (5, 5) goes to (10, 10) and (0, 0) stays blue. As a target, -1 is a plain offset and
// not a default: the square moves to 4 to 13, and (4, 4) is red.
TEST(Blit, RectanglesAreCutToBothSurfaces) {
    struct row {
        const char* what;
        int x, y, w, h, to_x, to_y;
        point red_at;   // a point expected red (or {-1,-1} for none)
        point blue_at;  // a point expected still blue
    } rows[] = {
        {"part of the square", 10, 10, 10, 10, 0, 0, {4, 4}, {10, 10}},
        {"source partly left of the surface", -5, 0, 20, 20, 0, 0, {10, 10}, {0, 0}},
        {"source wholly outside", 100, 100, 10, 10, 0, 0, {-1, -1}, {0, 0}},
        {"target partly off the left", 0, 0, 40, 30, -5, -5, {0, 0}, {45, 45}},
        {"target wholly off", 0, 0, 40, 30, 60, 0, {-1, -1}, {49, 0}},
        {"huge sizes", 0, 0, INT_MAX, INT_MAX, 0, 0, {14, 14}, {49, 49}},
        {"huge offsets", INT_MIN, INT_MIN, 10, 10, INT_MAX, INT_MIN, {-1, -1}, {0, 0}},
        {"minus one target", -1, -1, -1, -1, -1, -1, {4, 4}, {49, 49}},
    };
    for (const auto& r : rows) {
        canvas src = make_source();
        canvas t = make_target();
        t.blitfrom(src, r.x, r.y, r.w, r.h, r.to_x, r.to_y);
        if (r.red_at.first >= 0) {
            EXPECT_TRUE(pixel_is(t, r.red_at.first, r.red_at.second, 0xFF0000)) << r.what;
        } else {
            // One blue pixel would prove too little where nothing may be copied, so the whole
            // target is checked.
            EXPECT_TRUE(same_points(painted(t, 0x0000FF), {})) << r.what << ": nothing may be copied";
        }
        EXPECT_TRUE(pixel_is(t, r.blue_at.first, r.blue_at.second, 0x0000FF)) << r.what;
    }
}

// The two pens stand at different points, neither of them the target of the copy, so a pen that
// was used or moved would show.
TEST(Blit, PensAreNeitherReadNorMoved) {
    canvas src = make_source();
    canvas t = make_target();
    src << move_to(1, 2);
    t << move_to(3, 4);
    t.blitfrom(src, -1, -1, -1, -1, 10, 10);
    EXPECT_EQ(point(src.x(), src.y()), point(1, 2));
    EXPECT_EQ(point(t.x(), t.y()), point(3, 4));
}

// After a blit with a colour key SDL keeps the source RLE-encoded; drawing on
// it directly must still reach its pixels, and the next blit must show them.
TEST(Blit, DrawingOnAnEncodedSourceIsKept) {
    canvas src = make_source();
    src.set_transparent(true);
    canvas t = make_target();
    // This blit comes before the drawing because it is what leaves the source encoded.
    t.blitfrom(src, -1, -1, -1, -1, 0, 0);
    src << move_to(20, 20) << color(255, 255, 0) << line(5, 0);
    // The dot is drawn by a direct call on the canvas, at the pen and in the yellow still set from
    // the line.
    src << move_to(30, 5) << [](canvas& c) { c.draw_dot(); };
    EXPECT_TRUE(pixel_is(src, 22, 20, 0xFFFF00));
    canvas t2 = make_target();
    t2.blitfrom(src, -1, -1, -1, -1, 0, 0);
    EXPECT_TRUE(pixel_is(t2, 24, 20, 0xFFFF00));
    EXPECT_TRUE(pixel_is(t2, 30, 5, 0xFFFF00));
    // A line of length 5 from column 20 ends at column 24. Column 25 is still black in the source,
    // so the target keeps its blue there.
    EXPECT_TRUE(pixel_is(t2, 25, 20, 0x0000FF));
    EXPECT_TRUE(pixel_is(t2, 7, 7, 0xFF0000));
}

TEST(Blit, CopyOfATransparentCanvasKeepsEveryPixel) {
    canvas src = make_source();
    src.set_transparent(true);
    canvas t = make_target();
    // Copied from once, so that the copy constructor below meets the source in the state a blit
    // with a colour key leaves it in.
    t.blitfrom(src, -1, -1, -1, -1, 0, 0);
    canvas copy(src);
    EXPECT_TRUE(same_points(painted(copy), painted(src)));
    canvas t2 = make_target();
    t2.blitfrom(copy, -1, -1, -1, -1, 0, 0);
    EXPECT_TRUE(pixel_is(t2, 0, 0, 0x0000FF)) << "the copy keeps the transparency";
}

// Gives each test a temporary directory of its own, since GoogleTest builds a new fixture object
// for every test.
class Save : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running. With an empty path the files
        // would otherwise be written to the root directory.
        ASSERT_FALSE(temp.path().empty());
        dir = temp.path().string();
    }
    TempDir temp;
    std::string dir;
};

TEST_F(Save, WritesABmpThatLoadsBack) {
    canvas c = make_source();
    const std::string file = dir + "/out.bmp";
    ASSERT_TRUE(c.save(file));
    SDL_Surface* img = SDL_LoadBMP(file.c_str());
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->w, 40);
    EXPECT_EQ(img->h, 30);
    // The loaded image may have another pixel format, so it is drawn onto a 32-bit surface with
    // known masks, where a pixel reads as 0xRRGGBB.
    SDL_Surface* conv = SDL_CreateRGBSurface(SDL_SWSURFACE, 40, 30, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_BlitSurface(img, nullptr, conv, nullptr);
    const auto px = [&](int x, int y) {
        // The pitch is in bytes and the pixels are 32-bit, hence the division by 4. With a pitch
        // of 160, (39, 29) is index 29 * 40 + 39 = 1199, the last of 1200.
        return static_cast<Uint32*>(conv->pixels)[y * conv->pitch / 4 + x] & 0xFFFFFF;
    };
    EXPECT_EQ(px(5, 5), 0xFF0000u);
    EXPECT_EQ(px(39, 29), 0x00FF00u);
    EXPECT_EQ(px(0, 0), 0u);
    // Both surfaces belong to the test, which has to free them.
    SDL_FreeSurface(conv);
    SDL_FreeSurface(img);
}

TEST_F(Save, OverwritesAnExistingFile) {
    const std::string file = dir + "/out.bmp";
    FILE* f = std::fopen(file.c_str(), "w");
    // The old content is no bitmap, so the file loads below only if save replaced its beginning.
    std::fputs("not an image, and longer than the header of a tiny bitmap would be..........", f);
    std::fclose(f);
    canvas c(2, 2);
    ASSERT_TRUE(c.save(file));
    SDL_Surface* img = SDL_LoadBMP(file.c_str());
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->w, 2);
    SDL_FreeSurface(img);
}

// save must report failure through its result, both where a parent directory is missing, which it
// may not create, and where the path itself is a directory.
TEST_F(Save, FailsWhereNoFileCanBeMade) {
    canvas c(4, 4);
    EXPECT_FALSE(c.save(dir + "/no/such/dir/out.bmp"));
    EXPECT_FALSE(c.save(dir));  // a directory
}

}  // namespace
