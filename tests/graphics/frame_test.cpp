// The window's frames one at a time, and the colours of windows whose pixels
// are not 0x00RRGGBB words: 10 bits a channel, or 16 bits a pixel.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frame.hpp"
#include "graphics.hpp"
#include "support.hpp"

using namespace genv;
using namespace support;

namespace {

// A canvas-layout surface holding the given colours in one row, converted
// into a surface of the given masks; returns the converted words.
std::vector<std::uint32_t> convert(const std::vector<std::uint32_t>& colours, int bpp, Uint32 r, Uint32 g, Uint32 b) {
    const int n = static_cast<int>(colours.size());
    SDL_Surface* from = SDL_CreateRGBSurface(SDL_SWSURFACE, n, 1, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_Surface* to = SDL_CreateRGBSurface(SDL_SWSURFACE, n, 1, bpp, 0, 0, 0, 0);
    EXPECT_TRUE(from && to);
    std::vector<std::uint32_t> out;
    if (!from || !to) return out;
    for (int i = 0; i < n; ++i) static_cast<std::uint32_t*>(from->pixels)[i] = colours[static_cast<std::size_t>(i)];
    // The layout is set by hand: SDL over SDL2 makes no surface of masks it
    // has no format for (10 bits a channel without alpha), as a window can be.
    SDL_PixelFormat layout = *to->format;
    layout.Rmask = r, layout.Gmask = g, layout.Bmask = b, layout.Amask = 0;
    SDL_Surface target = *to;
    target.format = &layout;
    detail::convert_rect(from, &target, {0, 0, n, 1});
    for (int i = 0; i < n; ++i)
        out.push_back(bpp == 16 ? static_cast<std::uint16_t*>(to->pixels)[i]
                                : static_cast<std::uint32_t*>(to->pixels)[i]);
    SDL_FreeSurface(from);
    SDL_FreeSurface(to);
    return out;
}

TEST(WindowLayout, TenBitsAChannelKeepTheColours) {
    // X screens of depth 30: red in bits 20-29, green 10-19, blue 0-9
    const auto got = convert({0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x000000, 0x808080, 0xFA0000, 0xFF000000}, 32,
                             0x3FF00000, 0xFFC00, 0x3FF);
    const std::vector<std::uint32_t> want = {
        0x3FFFFFFF,  // white is full white, not (3, 255, 255)
        0x3FF00000,  // red stays red
        0x000FFC00,  // green
        0x000003FF,  // blue
        0,
        0x202u << 20 | 0x202u << 10 | 0x202u,  // 0x80 repeats its top bits below: 0x202
        0x3EBu << 20,                          // 0xFA -> 0x3EB, the list's selected row
        0,                                     // the canvas word's top byte carries no colour
    };
    EXPECT_EQ(got, want);
}

TEST(WindowLayout, SixteenBitsRoundAsSdlDoes) {
    const std::vector<std::uint32_t> colours = {0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFAFAFA, 0x123456};
    SDL_Surface* ref = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 16, 0xF800, 0x7E0, 0x1F, 0);
    ASSERT_NE(ref, nullptr);
    const SDL_PixelFormat f = *ref->format;
    const auto got = convert(colours, 16, 0xF800, 0x7E0, 0x1F);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const Uint32 c = colours[i];
        EXPECT_EQ(got[i], SDL_MapRGB(&f, c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF)) << std::hex << c;
    }
    SDL_FreeSurface(ref);
}

// A 16-bit window: the canvas keeps its 0x00RRGGBB words, the window shows
// the same colours in its own layout once the frame is refreshed.
TEST(WindowLayout, ASixteenBitWindowShowsTheCanvasColours) {
    detail::window_bpp = 16;
    ASSERT_TRUE(gout.open(64, 48, false));
    detail::window_bpp = 32;
    SDL_Surface* win = SDL_GetVideoSurface();
    ASSERT_EQ(win->format->BitsPerPixel, 16);
    for (const bool recording : {true, false}) {
        gout.set_recording(recording);
        gout << move_to(0, 0) << color(255, 255, 255) << box(64, 48) << move_to(10, 10) << color(255, 0, 0)
             << box(5, 5);
        EXPECT_TRUE(pixel_is(gout, 12, 12, 0xFF0000));
        EXPECT_TRUE(pixel_is(gout, 30, 30, 0xFFFFFF));
        gout << refresh;
        const auto at = [&](int x, int y) {
            return static_cast<const std::uint16_t*>(win->pixels)[y * win->pitch / 2 + x];
        };
        EXPECT_EQ(at(12, 12), SDL_MapRGB(win->format, 255, 0, 0)) << "recording " << recording;
        EXPECT_EQ(at(30, 30), SDL_MapRGB(win->format, 255, 255, 255)) << "recording " << recording;
    }
    gout.set_recording(true);
    ASSERT_TRUE(gout.open(600, 600, false));
}

TEST(Frames, FirstWholeThenOnlyWhatDiffers) {
    ASSERT_TRUE(gout.open(200, 100, false));
    const auto frame = [](int grey) {
        gout << move_to(0, 0) << color(0, 0, 0) << box(200, 100);
        gout << move_to(10, 10) << color(grey, grey, grey) << box(20, 10);
        gout << move_to(100, 50) << color(255, 255, 255) << text("abc") << refresh;
    };
    struct row {
        const char* what;
        int grey;
        unsigned long long uploaded;  // pixels
    } rows[] = {
        {"the first frame is shown whole", 50, 200 * 100},
        {"an equal frame uploads nothing", 50, 0},
        {"a changed box uploads the box", 60, 20 * 10},
        {"and again nothing", 60, 0},
    };
    for (const row& r : rows) {
        const auto before = gout.stats();
        frame(r.grey);
        EXPECT_EQ(gout.stats().uploaded - before.uploaded, r.uploaded) << r.what;
        EXPECT_TRUE(pixel_is(gout, 15, 15, static_cast<std::uint32_t>(r.grey) * 0x010101)) << r.what;
    }
    // What the window shows is what was drawn, pen and all.
    EXPECT_EQ(gout.x(), 124);
    EXPECT_EQ(gout.y(), 50);
    const auto shown = gout.last_frame();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].kind, groutput::drawn::box);
    EXPECT_EQ(shown[1].x, 10);
    EXPECT_EQ(shown[1].w, 20);
    EXPECT_EQ(shown[1].colour, 0x3C3C3Cu);
    EXPECT_EQ(shown[2].kind, groutput::drawn::text);
    EXPECT_EQ(shown[2].str, "abc");
    // reading before the refresh sees the drawing so far
    gout << move_to(50, 50) << color(1, 2, 3) << box(3, 3);
    EXPECT_TRUE(pixel_is(gout, 51, 51, 0x010203));
    gout << refresh;
    EXPECT_TRUE(pixel_is(gout, 51, 51, 0x010203));
    ASSERT_TRUE(gout.open(600, 600, false));
}

}  // namespace
