// The kit's pixel checks: single pixels and areas, and canvases against
// golden images, with the diff image and the update mode.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "graphics.hpp"
#include "support.hpp"
#include "testing.hpp"

namespace fs = std::filesystem;
using genv::canvas;

namespace {

// Paints one pixel from a packed 0xRRGGBB value: 0x123456 becomes red 0x12, green 0x34, blue 0x56.
// The red shift is not masked, so the top byte of colour has to be zero.
void dot(canvas& c, int x, int y, std::uint32_t colour) {
    c << genv::move_to(x, y) << genv::color(colour >> 16, colour >> 8 & 0xFF, colour & 0xFF) << genv::box(1, 1);
}

// The pixel of a BMP file, read with SDL alone.
std::uint32_t bmp_pixel(SDL_Surface* s, int x, int y) {
    // Rows are stepped by pitch, the byte length of a stored row, because it can include padding
    // beyond width times bytes per pixel. Nothing checks x and y here; callers stay within the
    // surface.
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    Uint32 word = 0;
    // Puts the pixel together byte by byte, lowest first, so any pixel size up to four bytes works
    // without an unaligned read. This gives the value SDL_GetRGB expects on a little-endian
    // machine.
    for (int i = 0; i < s->format->BytesPerPixel; ++i) word |= static_cast<Uint32>(p[i]) << (8 * i);
    Uint8 r, g, b;
    SDL_GetRGB(word, s->format, &r, &g, &b);
    return static_cast<std::uint32_t>(r) << 16 | g << 8 | b;
}

TEST(Hex, SixDigitsUpperCase) {
    const struct {
        std::uint32_t in;
        const char* want;
    } rows[] = {
        {0, "0x000000"}, {0xFA0000, "0xFA0000"}, {0x2040c0, "0x2040C0"}, {0xFFFFFF, "0xFFFFFF"}, {7, "0x000007"}};
    // The rows cover zero padding (7 gives six digits) and letter case: 0x2040c0 has to come out
    // with a capital C.
    for (const auto& r : rows) EXPECT_EQ(kit::hex(r.in), r.want);
}

TEST(Colours, TheWidgetsLook) {
    EXPECT_EQ(kit::white, 0xFFFFFFu);
    EXPECT_EQ(kit::black, 0u);
    EXPECT_EQ(kit::pressed_red, 0xFF0000u);
    EXPECT_EQ(kit::selected_red, 0xFA0000u);
    EXPECT_EQ(kit::chevron, 0xFAFAFAu);
}

TEST(PixelChecks, NameTheCoordinateAndBothColours) {
    canvas c(20, 10);
    kit::fill(c, 0x123456);
    dot(c, 3, 4, kit::white);
    EXPECT_EQ(kit::at(c, 0, 0), 0x123456u);
    // (19, 9) is the last valid pixel of a 20 x 10 canvas, so the fill has to reach the far
    // corner.
    EXPECT_EQ(kit::at(c, 19, 9), 0x123456u);
    EXPECT_EQ(kit::pixel_mismatch(c, 3, 4, kit::white), "");
    // (4, 3) is the white dot's position with x and y swapped; a check that mixed up the axes
    // would find white here and report a match.
    EXPECT_EQ(kit::pixel_mismatch(c, 4, 3, kit::white), "expected 0xFFFFFF, got 0x123456 at (4, 3)");
    // x = 20 is the first column past the edge. A position off the canvas yields a message of its
    // own rather than a colour comparison.
    EXPECT_EQ(kit::pixel_mismatch(c, 20, 0, 0), "(20, 0) is off the 20 x 10 canvas");
    EXPECT_EQ(kit::pixel_mismatch(c, 0, -1, 0), "(0, -1) is off the 20 x 10 canvas");
    // The last two arguments are the inclusive far corner, not a size: rows 0 to 3 end just above
    // the white dot in row 4, so the area is uniform.
    EXPECT_EQ(kit::area_mismatch(c, 0, 0, 19, 3, 0x123456), "");
    // the first pixel in row order that differs, not the first column
    dot(c, 1, 6, kit::black);
    // Both dots differ now. Row order meets (3, 4) first, while a scan by columns would have named
    // (1, 6).
    EXPECT_EQ(kit::area_mismatch(c, 0, 0, 19, 9, 0x123456),
              "in columns 0..19, rows 0..9: expected 0x123456, got 0xFFFFFF at (3, 4)");
    // Starting at row 5 leaves the white dot out, and the reported position is still in canvas
    // coordinates, (1, 6), not relative to the area.
    EXPECT_EQ(kit::area_mismatch(c, 0, 5, 19, 9, 0x123456),
              "in columns 0..19, rows 5..9: expected 0x123456, got 0x000000 at (1, 6)");
    // A default canvas is 0 x 0, so even (0, 0) is outside it and has to be reported, not read.
    EXPECT_EQ(kit::pixel_mismatch(canvas(), 0, 0, 0), "(0, 0) is off the 0 x 0 canvas");
}

TEST(Window, OpensHeadlessAtTheSizeAsked) {
    ASSERT_TRUE(kit::open_window(320, 200));
    EXPECT_EQ(genv::gout.width(), 320);
    EXPECT_EQ(genv::gout.height(), 200);
    // SDL paints its cursor into a new frame when no window system shows one
    EXPECT_EQ(kit::area_mismatch(genv::gout, 0, 0, 31, 31, kit::black), "") << "a new window is black, no cursor";
    // Opened a second time without arguments, the window must take the default 600 x 600 and not
    // keep 320 x 200.
    ASSERT_TRUE(kit::open_window());
    EXPECT_EQ(genv::gout.width(), 600);
    EXPECT_EQ(genv::gout.height(), 600);
    kit::fill(genv::gout, kit::selected_red);
    genv::gout << genv::refresh;
    EXPECT_EQ(kit::area_mismatch(genv::gout, 0, 0, 599, 599, kit::selected_red), "");
}

// Each test gets a directory of its own and the update switch off.
class Golden : public ::testing::Test {
protected:
    void SetUp() override {
        // The environment belongs to the whole process and may be inherited from the shell. With
        // the switch left on, compare would write goldens and return an empty string where a test
        // expects a mismatch.
        support::unset_env("VELORINTH_UPDATE_GOLDEN");
        // An empty path would make golden a bare relative name in the working directory. A fatal
        // failure in SetUp keeps the test body from running.
        ASSERT_FALSE(temp.path().empty());
        dir = temp.path();
        golden = (dir / "form.bmp").string();
    }
    // Some tests end with the switch on, and a failed ASSERT can leave early, so it is cleared
    // here for whatever runs next.
    void TearDown() override { support::unset_env("VELORINTH_UPDATE_GOLDEN"); }

    // A 40 x 30 picture: grey with a white bar, so every pixel is not black.
    static void picture(canvas& c) {
        kit::fill(c, 0x808080);
        // The bar covers columns 5 to 24 and rows 5 to 7. The dots the tests add lie outside it,
        // which is why their expected colour is 0x808080.
        c << genv::move_to(5, 5) << genv::color(255, 255, 255) << genv::box(20, 3);
    }

    support::TempDir temp;
    fs::path dir;
    std::string golden;
};

TEST_F(Golden, EqualCanvasesCompareClean) {
    canvas c(40, 30);
    picture(c);
    ASSERT_TRUE(c.save(golden));
    // A second canvas drawn the same way shows that equality depends on the pixels, not on being
    // the same object.
    canvas same(40, 30);
    picture(same);
    EXPECT_EQ(kit::compare(same, golden), "");
    EXPECT_FALSE(fs::exists(golden + ".diff.bmp"));
}

TEST_F(Golden, AMismatchNamesTheFirstPixelInRowOrderAndWritesTheDiff) {
    canvas c(40, 30);
    picture(c);
    // Saved before the dots are painted, so the golden keeps the plain picture that the changed
    // canvas is measured against.
    ASSERT_TRUE(c.save(golden));
    // Three changes; the first in row order is (30, 2) although (2, 10) has
    // the lower column.
    dot(c, 2, 10, 0x00FF00);
    dot(c, 30, 2, 0xFF0000);
    dot(c, 39, 29, 0x0000FF);
    EXPECT_EQ(kit::compare(c, golden), "3 pixels differ, first at (30, 2): expected 0x808080, got 0xFF0000");

    SDL_Surface* diff = SDL_LoadBMP((golden + ".diff.bmp").c_str());
    ASSERT_NE(diff, nullptr) << "the diff image is written beside the golden";
    // Three panels of 40 columns side by side. Pixel (x, y) of the picture is at x, 40 + x and 80
    // + x in the diff, hence the offsets below.
    EXPECT_EQ(diff->w, 120);
    EXPECT_EQ(diff->h, 30);
    // golden | canvas | differences over the dimmed golden
    EXPECT_EQ(kit::hex(bmp_pixel(diff, 30, 2)), "0x808080");
    EXPECT_EQ(kit::hex(bmp_pixel(diff, 40 + 30, 2)), "0xFF0000");
    EXPECT_EQ(kit::hex(bmp_pixel(diff, 80 + 30, 2)), "0xFF00FF");
    EXPECT_EQ(kit::hex(bmp_pixel(diff, 40 + 2, 10)), "0x00FF00");
    EXPECT_EQ(kit::hex(bmp_pixel(diff, 80 + 2, 10)), "0xFF00FF");
    EXPECT_EQ(kit::hex(bmp_pixel(diff, 80 + 39, 29)), "0xFF00FF");
    // Dimming divides each channel by four: 0x80 becomes 0x20, and in the white bar 0xFF (255)
    // becomes 63, which is 0x3F, with the remainder dropped.
    EXPECT_EQ(kit::hex(bmp_pixel(diff, 80 + 0, 0)), "0x202020") << "a pixel that matches, dimmed";
    EXPECT_EQ(kit::hex(bmp_pixel(diff, 80 + 6, 6)), "0x3F3F3F") << "the white bar, dimmed";
    EXPECT_EQ(kit::hex(bmp_pixel(diff, 40 + 6, 6)), "0xFFFFFF");
    // SDL_LoadBMP hands the surface to the caller, who has to free it.
    SDL_FreeSurface(diff);

    // once the canvas matches again, the stale diff goes
    dot(c, 2, 10, 0x808080);
    dot(c, 30, 2, 0x808080);
    dot(c, 39, 29, 0x808080);
    EXPECT_EQ(kit::compare(c, golden), "");
    EXPECT_FALSE(fs::exists(golden + ".diff.bmp"));
}

TEST_F(Golden, ASinglePixelOffInTheLastCorner) {
    canvas c(40, 30);
    picture(c);
    ASSERT_TRUE(c.save(golden));
    // The last pixel of the last row catches a loop that stops one short. The three channels
    // differ from one another, so a swapped channel order would show in the message.
    dot(c, 39, 29, 0x010203);
    EXPECT_EQ(kit::compare(c, golden), "1 pixels differ, first at (39, 29): expected 0x808080, got 0x010203");
}

TEST_F(Golden, SizesThatDifferAreNamed) {
    canvas c(40, 30), wider(41, 30);
    picture(c);
    // The same drawing on both canvases leaves the extra column as the only difference.
    picture(wider);
    ASSERT_TRUE(wider.save(golden));
    EXPECT_EQ(kit::compare(c, golden), "the canvas is 40 x 30, the golden image " + golden + " is 41 x 30");
}

TEST_F(Golden, AMissingOrUnreadableGoldenIsNamed) {
    canvas c(40, 30);
    picture(c);
    EXPECT_EQ(kit::compare(c, golden), "no golden image " + golden + " (VELORINTH_UPDATE_GOLDEN=1 writes it)");
    EXPECT_FALSE(fs::exists(golden)) << "compare writes no golden unless asked";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before compare opens it.
    std::ofstream(golden) << "not a picture";
    const std::string m = kit::compare(c, golden);
    // rfind with position 0 tests for a prefix. The reason after the colon is left open, and it is
    // printed if the check fails.
    EXPECT_EQ(m.rfind("cannot read the golden image " + golden + ": ", 0), 0u) << m;
    // The golden is still unreadable at this point, yet the message is about the canvas: a canvas
    // without a surface is reported ahead of a bad file.
    EXPECT_EQ(kit::compare(canvas(), golden), "the canvas has no surface to compare with " + golden);
}

TEST_F(Golden, UpdateModeWritesTheGoldenAndAnyOtherValueDoesNot) {
    canvas c(40, 30);
    picture(c);
    const std::string nested = (dir / "new" / "deeper" / "form.bmp").string();
    // Having the variable set is not enough; "0" must behave like unset and leave nothing on disk.
    support::set_env("VELORINTH_UPDATE_GOLDEN", "0");
    EXPECT_NE(kit::compare(c, nested), "");
    EXPECT_FALSE(fs::exists(nested));

    support::set_env("VELORINTH_UPDATE_GOLDEN", "1");
    EXPECT_EQ(kit::compare(c, nested), "");
    ASSERT_TRUE(fs::exists(nested)) << "the golden and its directories are written";
    // No sibling with the .new suffix may remain once the golden is written.
    EXPECT_FALSE(fs::exists(nested + ".new"));

    // what was written is the canvas: a changed canvas is reported against it
    support::unset_env("VELORINTH_UPDATE_GOLDEN");
    EXPECT_EQ(kit::compare(c, nested), "");
    canvas changed(40, 30);
    picture(changed);
    dot(changed, 1, 1, kit::black);
    EXPECT_EQ(kit::compare(changed, nested), "1 pixels differ, first at (1, 1): expected 0x808080, got 0x000000");

    // updating again replaces the golden
    support::set_env("VELORINTH_UPDATE_GOLDEN", "1");
    // In update mode the canvas replaces the golden instead of being compared with it, so the
    // differing pixel at (1, 1) yields no message.
    EXPECT_EQ(kit::compare(changed, nested), "");
    support::unset_env("VELORINTH_UPDATE_GOLDEN");
    EXPECT_EQ(kit::compare(changed, nested), "");
    // The earlier canvas now mismatches, which shows that the file really was replaced and not
    // just left alone.
    EXPECT_NE(kit::compare(c, nested), "");
}

TEST_F(Golden, AnUnwritableGoldenInUpdateModeIsReported) {
    canvas c(40, 30);
    picture(c);
    const std::string blocked = (dir / "file" / "form.bmp").string();
    // A regular file takes the name the parent directory needs, so the directory cannot be created
    // and the write has to fail.
    std::ofstream(dir / "file") << "a file where a directory would go";
    support::set_env("VELORINTH_UPDATE_GOLDEN", "1");
    EXPECT_EQ(kit::compare(c, blocked), "could not write the golden image " + blocked);
}

// The window compares like any canvas.
TEST_F(Golden, TheWindowAgainstItsGolden) {
    ASSERT_TRUE(kit::open_window());
    kit::fill(genv::gout, kit::black);
    genv::gout << genv::move_to(100, 100) << genv::color(255, 255, 255) << genv::text("Hello");
    // The golden is made from the window itself during the run, so the test does not depend on how
    // a particular font renders.
    support::set_env("VELORINTH_UPDATE_GOLDEN", "1");
    ASSERT_EQ(kit::compare(genv::gout, golden), "");
    support::unset_env("VELORINTH_UPDATE_GOLDEN");
    EXPECT_EQ(kit::compare(genv::gout, golden), "");
    // Drawn over the old text without clearing, so just the pixels the last letter adds can
    // differ. Their number depends on the font, so only the fixed part of the message is checked.
    genv::gout << genv::move_to(100, 100) << genv::color(255, 255, 255) << genv::text("Hellp");
    const std::string m = kit::compare(genv::gout, golden);
    EXPECT_NE(m.find(" pixels differ, first at ("), std::string::npos) << m;
}

}  // namespace
