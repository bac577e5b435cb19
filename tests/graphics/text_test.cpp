// Text with the built-in bitmap font and with TrueType fonts: placement,
// the stop rules, blending, measuring and loading.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "charfaces.hpp"
#include "graphics.hpp"
#include "mix.hpp"
#include "support.hpp"

using namespace genv;
using namespace support;

namespace {

const std::string sans = std::string(DEJAVU_DIR) + "/DejaVuSans.ttf";
// The fixed-pitch face allows a width check without a table: four letters must be exactly twice as
// wide as two.
const std::string mono = std::string(DEJAVU_DIR) + "/DejaVuSansMono.ttf";

// A canvas with its surface and pen open to the test.
struct probe : canvas {
    using canvas::canvas;
    // Sets the pen with no range check, so a test can put it where a drawing call must refuse to
    // write, such as right of the surface.
    void place(int x, int y) {
        pen_x = x;
        pen_y = y;
    }
    // Stores the whole 32-bit word, including bits 24-31, which blending must carry over
    // unchanged.
    void poke(int x, int y, std::uint32_t v) { pixel_ref(x, y) = v; }
    std::uint32_t& pixel_ref(int x, int y) {
        // The pitch counts bytes, so the row offset is added to a byte pointer; only then is the
        // row indexed in 32-bit words. Nothing checks x and y, so the caller must keep them on the
        // surface.
        return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch)[x];
    }
    bool has_font() const { return font != nullptr; }
    int size() const { return font_size; }
    bool blended() const { return antialias; }
};

// The ink of glyph c with its cell's top-left corner at (x, y).
std::set<point> ink(unsigned char c, int x, int y) {
    std::set<point> out;
    // Each glyph row is a word of eight 4-bit intensities with the leftmost column in the lowest
    // bits: 0x000000F0 inks column 1 only. Any intensity above 0 counts as ink, however faint.
    for (int r = 0; r < 17; ++r)
        for (int k = 0; k < 8; ++k)
            if ((charfaces[c][r] >> (4 * k)) & 0xF) out.insert({x + k, y + r});
    return out;
}

std::set<point> unite(std::set<point> a, const std::set<point>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

TEST(BuiltinText, GlyphsOfAAndUnderscoreExactly) {
    probe c(40, 40);
    c.place(10, 20);
    c.draw_text("A");
    // Written out by hand instead of taken from ink(), so a misreading of the glyph table cannot
    // hide in both sides. With the baseline at 20 the cell covers rows 7 to 23, and the feet of
    // the letter stand on row 19.
    const std::set<point> a = {{14, 11}, {13, 12}, {14, 12}, {15, 12}, {13, 13}, {15, 13}, {13, 14}, {15, 14},
                               {12, 15}, {16, 15}, {12, 16}, {16, 16}, {12, 17}, {13, 17}, {14, 17}, {15, 17},
                               {16, 17}, {11, 18}, {12, 18}, {16, 18}, {17, 18}, {11, 19}, {17, 19}};
    EXPECT_TRUE(same_points(painted(c), a));
    EXPECT_EQ(point(c.x(), c.y()), point(18, 20));
    probe u(40, 40);
    u.place(3, 20);
    u.draw_text("_");
    // The underscore fills all eight columns of its cell, 3 to 10, on a single row two below the
    // baseline.
    EXPECT_TRUE(same_points(painted(u), rect(3, 22, 10, 22)));
}

TEST(BuiltinText, TwoLettersFillTheirCells) {
    probe c(100, 100);
    c.place(10, 20);
    c << color(255, 255, 255) << text("AB");
    const auto got = painted(c);
    EXPECT_TRUE(same_points(got, unite(ink('A', 10, 7), ink('B', 18, 7))));
    // The same limits as plain numbers: two cells of 8 columns from x = 10 end at 25, and 17 rows
    // from 20 - 13 = 7 end at 23.
    for (const auto& p : got) {
        EXPECT_GE(p.first, 10);
        EXPECT_LE(p.first, 25);
        EXPECT_GE(p.second, 7);
        EXPECT_LE(p.second, 23);
    }
    EXPECT_EQ(point(c.x(), c.y()), point(26, 20));
}

TEST(BuiltinText, LineFeedsStartAtTheFirstColumn) {
    probe c(200, 100);
    c.place(100, 40);
    c.draw_text("ab\ncd");
    // A line feed returns to the column where the text started, not to column 0, and moves 17 rows
    // down: cell tops 40 - 13 = 27 and 27 + 17 = 44.
    const auto want = unite(unite(ink('a', 100, 27), ink('b', 108, 27)), unite(ink('c', 100, 44), ink('d', 108, 44)));
    EXPECT_TRUE(same_points(painted(c), want));
    EXPECT_EQ(point(c.x(), c.y()), point(116, 57));
}

TEST(BuiltinText, DemoCaptionHasTwoLines) {
    const std::string s = "5 \xE9s 100 k\xF6z\xF6tti \n numericUpDown widget";
    probe c(300, 150);
    c.place(102, 80);
    c.draw_text(s);
    std::set<point> want;
    int x = 102, y = 80 - 13;
    for (const char ch : s) {
        if (ch == '\n') {
            x = 102;
            y += 17;
            continue;
        }
        want = unite(want, ink(static_cast<unsigned char>(ch), x, y));
        x += 8;
    }
    EXPECT_TRUE(same_points(painted(c), want));
    // The pen ends after the second line, whose 21 characters include the blank that follows the
    // line feed. The first line has 17, so the second also sets the measured width, 21 * 8 = 168.
    EXPECT_EQ(point(c.x(), c.y()), point(102 + 21 * 8, 97));
    EXPECT_EQ(c.twidth(s), 168);
}

// Where a text starts, and where it is cut, on a 100 x 600 surface.
TEST(BuiltinText, StopRules) {
    // A row gives the starting pen, the text, the ink expected and the final pen. On 600 rows a
    // glyph needs y > 12 and y + 4 < 600, so baselines 13 to 595 draw.
    struct row {
        const char* what;
        int x, y;
        std::string s;
        std::set<point> drawn;
        // The final pen tells two refusals apart. From 590 a line feed would reach 607, so it is
        // not taken and the pen stays after the A. From 579 it reaches 596, which is on the
        // surface, so the pen moves there, but the B is then refused.
        point pen;
    } rows[] = {
        {"baseline 12: too close to the top", 10, 12, "A", {}, {10, 12}},
        {"baseline 13: cells start at row 0", 10, 13, "A", ink('A', 10, 0), {18, 13}},
        {"baseline 595 still fits", 10, 595, "A", ink('A', 10, 582), {18, 595}},
        {"baseline 596 is one row too low", 10, 596, "A", {}, {10, 596}},
        {"empty text", 10, 50, "", {}, {10, 50}},
        {"right edge cuts inside the second glyph",
         90,
         20,
         "ABC",
         unite(ink('A', 90, 7),
               [] {
                   // The B's cell covers columns 98 to 105, of which only 98 and 99 exist. The pen
                   // stops on 99, the last column, and the C is not begun.
                   std::set<point> b;
                   for (const auto& p : ink('B', 98, 7))
                       if (p.first <= 99) b.insert(p);
                   return b;
               }()),
         {99, 20}},
        {"glyph ending on the last column stops the text", 92, 20, "AB", ink('A', 92, 7), {99, 20}},
        {"line feed onto a baseline below the surface", 10, 590, "A\nB", ink('A', 10, 577), {18, 590}},
        {"line feed onto a baseline with three rows below", 10, 579, "A\nB", ink('A', 10, 566), {10, 596}},
        {"blank glyphs advance the pen", 10, 50, std::string("\x01 \x7F\xA0", 4), {}, {42, 50}},
        {"a line feed after the right-edge stop is not reached",
         95,
         30,
         "A\nB",
         [] {
             // The A is cut after column 99, and that stop ends the whole text, so the line feed
             // does not bring the pen back to column 95.
             std::set<point> a;
             for (const auto& p : ink('A', 95, 17))
                 if (p.first <= 99) a.insert(p);
             return a;
         }(),
         {99, 30}},
    };
    for (const auto& r : rows) {
        probe c(100, 600);
        c.place(r.x, r.y);
        c.draw_text(r.s);
        EXPECT_TRUE(same_points(painted(c), r.drawn)) << r.what;
        EXPECT_EQ(point(c.x(), c.y()), r.pen) << r.what;
    }
}

TEST(Mix, AllSixteenIntensities) {
    for (unsigned a = 0; a <= 15; ++a) {
        // White over black gives 255 * a / 15 = 17 * a in each channel with no remainder, so the
        // expected word is a times 0x111111; a = 8 gives 0x888888.
        EXPECT_EQ(detail::mix(0x00000000, 0xFFFFFF, a), 0x111111u * a) << "white on black, a=" << a;
        EXPECT_EQ(detail::mix(0x00FFFFFF, 0x000000, a), 0x111111u * (15 - a)) << "black on white, a=" << a;
        EXPECT_EQ(detail::mix(0xAB000000, 0xFFFFFF, a) >> 24, 0xABu) << "bits 24-31 kept, a=" << a;
    }
    // rounding down, channel by channel: (10*8 + 240*7)/15 = 117, (11*8 + 224*7)/15 = 110, (12*8 + 208*7)/15 = 103
    EXPECT_EQ(detail::mix(0x77F0E0D0, 0x0A0B0C, 8), 0x77756E67u);
    // The two ends of the scale: 0 returns the old word untouched, and 15 replaces the three
    // colour channels but still keeps the top byte, 0x12.
    EXPECT_EQ(detail::mix(0x12345678, 0xFFFFFF, 0), 0x12345678u);
    EXPECT_EQ(detail::mix(0x12345678, 0xABCDEF, 15), 0x12ABCDEFu);
}

// The drawn text equals the blending formula applied to every cell pixel,
// on random backgrounds (bits 24-31 included), near every edge.
TEST(BuiltinText, MatchesTheFormulaOnRandomBackgrounds) {
    // The fixed seed gives the same 400 rounds on every run, so a failing round number can be
    // reproduced.
    std::mt19937 rng(20261231);
    const int w = 61, h = 47;
    for (int round = 0; round < 400; ++round) {
        probe c(w, h);
        std::vector<std::uint32_t> ref(w * h);
        // Each random word goes to the canvas and to the reference alike, so any later difference
        // comes from the drawing.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) c.poke(x, y, ref[y * w + x] = rng());
        std::string s;
        // Up to six bytes of any value. Line feeds are made more frequent than chance, or few
        // rounds would have a second line.
        for (int n = rng() % 7; n > 0; --n) s += static_cast<char>(rng() % 9 == 0 ? '\n' : rng() % 256);
        // Baselines run from 13 to 46. Those from 43 on fail y + 4 < 47, so some rounds must draw
        // nothing at all.
        const int x0 = static_cast<int>(rng() % w), y0 = 13 + static_cast<int>(rng() % (h - 13));
        c.place(x0, y0);
        const int r = rng() % 256, g = rng() % 256, b = rng() % 256;
        c.set_color(r, g, b);
        const std::uint32_t colour = static_cast<std::uint32_t>(r << 16 | g << 8 | b);
        c.draw_text(s);

        // the reference, straight from the rules
        int px = x0, py = y0;
        bool stop = py <= 12 || py + 4 >= h || s.empty();
        for (std::size_t i = 0; !stop && i < s.size(); ++i) {
            // Where char is signed, a byte from 0x80 up would be a negative index into the glyph
            // table without this cast.
            const auto ch = static_cast<unsigned char>(s[i]);
            if (ch == '\n') {
                // A line feed that would leave the surface ends the text before px or py changes,
                // so the pen keeps its place at the end of the line.
                if (py + 17 >= h) break;
                px = x0;
                py += 17;
                continue;
            }
            // Tested again for each glyph, because a line feed accepts baselines that a glyph does
            // not: 26 + 17 = 43 is below 47, but 43 + 4 is not.
            if (py + 4 >= h) break;
            // The text advances by columns, not by whole glyphs, so it can stop in the middle of a
            // cell.
            for (int k = 0; k < 8 && !stop; ++k) {
                for (int rr = 0; rr < 17; ++rr) {
                    std::uint32_t& old = ref[(py - 13 + rr) * w + px];
                    old = detail::mix(old, colour, (charfaces[ch][rr] >> (4 * k)) & 0xF);
                }
                // The column is blended before this test, so the last one, 60, is still drawn; the
                // pen then stays on it.
                if (px >= w - 1)
                    stop = true;
                else
                    ++px;
            }
        }
        // At most three pixels are reported per round, so that one broken rule does not bury the
        // output.
        int bad = 0;
        for (int y = 0; y < h && bad < 3; ++y)
            for (int x = 0; x < w && bad < 3; ++x)
                if (c.pixel(x, y) != ref[y * w + x]) {
                    ++bad;
                    ADD_FAILURE() << "round " << round << ": expected " << hex(ref[y * w + x]) << ", got "
                                  << hex(c.pixel(x, y)) << " at (" << x << ", " << y << ")";
                }
        EXPECT_EQ(point(c.x(), c.y()), point(px, py)) << "round " << round;
    }
}

TEST(Measure, BuiltinWidthsAndMetrics) {
    canvas c(10, 10);
    struct row {
        std::string s;
        int w;
    } rows[] = {
        {"", 0},     {"abc", 24},    {"ab\ncdefgh", 48}, {"a\n", 8},
        {"\n\n", 0}, {"abc\nd", 24}, {"\x01\xFF", 16},   {"5 \xE9s 100 k\xF6z\xF6tti \n numericUpDown widget", 168},
    };
    // The width is that of the longest line at 8 per byte, and line feeds add nothing:
    // "ab\ncdefgh" gives 6 * 8 = 48. Bytes without a visible glyph count like the others.
    for (const auto& r : rows) EXPECT_EQ(c.twidth(r.s), r.w) << '"' << r.s << '"';
    EXPECT_EQ(c.cascent(), 13);
    EXPECT_EQ(c.cdescent(), 4);
    EXPECT_EQ(canvas().twidth("xy"), 16) << "measuring needs no surface";
}

TEST(TrueType, LoadsWithTheNegativeSizeRule) {
    probe c(200, 60);
    ASSERT_TRUE(c.load_font(sans, -1, false));
    EXPECT_TRUE(c.has_font());
    EXPECT_EQ(c.size(), 16);
    EXPECT_FALSE(c.blended());
    // A second handle on the same file, opened directly through SDL_ttf at 16, supplies the
    // expected metrics. It belongs to the test, which closes it below.
    TTF_Font* ref = TTF_OpenFont(sans.c_str(), 16);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(c.cascent(), TTF_FontAscent(ref));
    // SDL_ttf gives the descent as a negative number, below the baseline, while the canvas gives
    // it as a positive distance.
    EXPECT_EQ(c.cdescent(), -TTF_FontDescent(ref));
    EXPECT_GT(c.cdescent(), 0);
    int w = 0, h = 0;
    TTF_SizeUTF8(ref, "Hello", &w, &h);
    EXPECT_EQ(c.twidth("Hello"), w);
    EXPECT_GT(w, 0);
    TTF_CloseFont(ref);
    ASSERT_TRUE(c.load_font(mono, 20, true));
    EXPECT_EQ(c.size(), 20);
    EXPECT_TRUE(c.blended());
    EXPECT_EQ(c.twidth("abcd"), 2 * c.twidth("ab"));
}

TEST(TrueType, FailedLoadFallsBackToTheBuiltinFont) {
    probe c(100, 60);
    ASSERT_TRUE(c.load_font(sans, 12, true));
    // A failed load also drops the font loaded before it, so the built-in metrics and the baseline
    // placement apply again: the cell top is 30 - 13 = 17.
    EXPECT_FALSE(c.load_font("/no/such/font.ttf", 12, true));
    EXPECT_FALSE(c.has_font());
    EXPECT_EQ(c.cascent(), 13);
    EXPECT_EQ(c.twidth("abc"), 24);
    c.place(10, 30);
    c.draw_text("A");
    EXPECT_TRUE(same_points(painted(c), ink('A', 10, 17)));
    const std::string not_a_font = "/proc/self/status";
    EXPECT_FALSE(c.load_font(not_a_font, 12, false));
}

TEST(TrueType, DrawsFromTheTopLeftAndAdvancesByTheRenderedWidth) {
    for (const bool aa : {false, true}) {
        probe c(300, 80);
        ASSERT_TRUE(c.load_font(sans, 18, aa));
        c.place(20, 30);
        c << color(255, 255, 255) << text("Hello");
        const auto got = painted(c);
        ASSERT_FALSE(got.empty());
        // Both start beyond the 300 x 80 canvas, so the first painted point replaces them.
        int top = 1000, left = 1000;
        for (const auto& p : got) top = std::min(top, p.second), left = std::min(left, p.first);
        EXPECT_GE(top, 30) << "the pen is the top-left corner, not the baseline";
        EXPECT_LT(top, 30 + c.cascent());
        EXPECT_GE(left, 20);
        EXPECT_EQ(c.y(), 30);
        EXPECT_EQ(c.x(), 20 + c.twidth("Hello"));
        // solid text has the pen colour or nothing; blended text has shades between
        bool shades = false;
        for (const auto& p : got) {
            const std::uint32_t v = c.pixel(p.first, p.second) & 0xFFFFFF;
            if (v != 0xFFFFFF) shades = true;
        }
        EXPECT_EQ(shades, aa) << (aa ? "blended" : "solid");
    }
}

TEST(TrueType, EmptyTextDrawsNothingAndKeepsThePen) {
    probe c(100, 60);
    ASSERT_TRUE(c.load_font(sans, 14, true));
    c.place(10, 10);
    c.draw_text("");
    EXPECT_TRUE(painted(c).empty());
    EXPECT_EQ(point(c.x(), c.y()), point(10, 10));
}

TEST(TrueType, UsesThePenColour) {
    probe c(100, 60);
    // Solid rendering, since blended edges would hold mixed shades and fail the exact comparison
    // below.
    ASSERT_TRUE(c.load_font(sans, 30, false));
    c.place(5, 5);
    c << color(0x12, 0x34, 0x56) << text("M");
    const auto got = painted(c);
    ASSERT_FALSE(got.empty());
    for (const auto& p : got) EXPECT_TRUE(pixel_is(c, p.first, p.second, 0x123456));
}

// After a long TrueType text the pen lies right of the surface: nothing
// may then be written outside it, by any drawing operation.
TEST(TrueType, PenRightOfTheSurfaceWritesNothing) {
    probe c(60, 40);
    ASSERT_TRUE(c.load_font(sans, 16, false));
    c.place(10, 5);
    c.draw_text("a rather long line of text");
    // A precondition of all that follows: unlike the built-in font, TrueType text carries the pen
    // past the last column.
    ASSERT_GT(c.x(), 60);
    const auto before = painted(c);
    c.draw_dot();
    c.draw_line(-5, 3);
    // The second line ends on the surface at (0, 0), yet it must write nothing either, because it
    // starts outside.
    c << line(3, 0) << line_to(0, 0);
    c.draw_text("more");
    // The failing load serves to switch to the built-in font. Baseline 20 then satisfies the
    // vertical limits of a 40-row surface, so only the pen's column can keep the text from being
    // drawn.
    EXPECT_FALSE(c.load_font("/no/such/font.ttf", 12, false));
    c.place(c.x(), 20);
    c.draw_text("built-in");
    EXPECT_TRUE(same_points(painted(c), before));
    EXPECT_FALSE(c.move_point(0, 0));
}

// The toolkit's texts are Windows-1250 bytes; a TrueType font draws and
// measures them as the characters they stand for, exactly as it draws the
// same text written in UTF-8. Text that is UTF-8 already stays UTF-8.
TEST(TrueType, DrawsTheToolkitsBytesAsTheirCharacters) {
    struct Case {
        const char* what;
        std::string bytes, utf8;
    };
    // Some literals are split after a hex escape because the next letter is itself a hex digit:
    // without the split, "\xE1ad" would be read as one escape.
    const Case cases[] = {
        {"the demo's button",
         "Hozz\xE1"
         "ad",
         "Hozz\xC3\xA1"
         "ad"},
        {"o with diaeresis, a byte UTF-8 never starts with", "T\xF6r\xF6l", "T\xC3\xB6r\xC3\xB6l"},
        {"letters where the code page is not Latin-2",
         "\x8Akoda \x9Fr\xF3"
         "d\xB3o \xA5\xB9",
         "\xC5\xA0koda \xC5\xBAr\xC3\xB3"
         "d\xC5\x82o \xC4\x84\xC4\x85"},
        {"typographic marks", "10 \x80 \x96 \x84x\x93", "10 \xE2\x82\xAC \xE2\x80\x93 \xE2\x80\x9Ex\xE2\x80\x9C"},
        // the other way round: UTF-8 is not taken for bytes
        {"UTF-8 stays UTF-8", "K\xF6sz\xF6n", "K\xC3\xB6sz\xC3\xB6n"},
    };
    for (const bool aa : {false, true})
        for (const Case& k : cases) {
            probe a(400, 60), b(400, 60);
            ASSERT_TRUE(a.load_font(sans, 18, aa));
            ASSERT_TRUE(b.load_font(sans, 18, aa));
            a.place(5, 10);
            b.place(5, 10);
            a << color(255, 255, 255) << text(k.bytes);
            b << color(255, 255, 255) << text(k.utf8);
            // Without this, two blank canvases would count as a match.
            ASSERT_FALSE(painted(b).empty()) << k.what;
            int differ = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x) differ += a.pixel(x, y) != b.pixel(x, y);
            EXPECT_EQ(differ, 0) << k.what << (aa ? ", blended" : ", solid") << ": pixels that differ";
            EXPECT_EQ(a.x(), b.x()) << k.what << ": the pen";
            EXPECT_EQ(a.twidth(k.bytes), b.twidth(k.utf8)) << k.what;
            EXPECT_EQ(a.twidth(k.bytes), b.x() - 5) << k.what << ": the width is what drawing covers";
        }
}

TEST(Copy, ReopensTheFont) {
    probe c(50, 50);
    ASSERT_TRUE(c.load_font(mono, 22, false));
    probe copy(c);
    EXPECT_TRUE(copy.has_font());
    EXPECT_EQ(copy.size(), 22);
    EXPECT_TRUE(copy.blended()) << "a copy renders blended, whatever the original does";
    // Equal ascent and width show that the copy reopened the same face at the same size instead of
    // falling back to the built-in font.
    EXPECT_EQ(copy.cascent(), c.cascent());
    EXPECT_EQ(copy.twidth("abc"), c.twidth("abc"));
}

TEST(Copy, WithAFontThatIsGoneUsesTheBuiltinFont) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::filesystem::path file = dir.path() / "f.ttf";
    // The test works on its own copy of the font, because it deletes the file.
    std::filesystem::copy_file(sans, file);
    probe c(50, 50);
    ASSERT_TRUE(c.load_font(file.string(), 12, true));
    std::error_code ec;
#ifdef _WIN32
    // SDL_ttf holds the file open, and Windows removes no file that is open.
    if (!std::filesystem::remove(file, ec)) GTEST_SKIP() << "Windows keeps an open font's file: " << ec.message();
#else
    ASSERT_TRUE(std::filesystem::remove(file, ec)) << ec.message();
#endif
    // Copying opens the font again from its path, which now leads nowhere, so the copy falls back
    // to the built-in ascent of 13.
    probe copy(c);
    EXPECT_FALSE(copy.has_font());
    EXPECT_EQ(copy.cascent(), 13);
    EXPECT_GT(c.twidth("abc"), 0) << "the original keeps its open font";
}

}  // namespace
