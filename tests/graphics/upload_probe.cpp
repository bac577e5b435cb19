// A window on the X server in DISPLAY whose frames go straight into it:
// prints, one "name value" a line, what its uploads sent, what they waited
// for and what the window shows, for upload_test.cpp.
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>

#include "frame.hpp"
#include "graphics.hpp"
#include "platform.hpp"
#include "x11/x11.hpp"

using namespace genv;

namespace {

constexpr int w = 200, h = 100;
struct place {
    int x, y;
};
constexpr place a{20, 20}, b{150, 60};

void frame(std::uint32_t at_a, std::uint32_t at_b) {
    const auto rgb = [](std::uint32_t c) { return color(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF); };
    gout << move_to(0, 0) << color(0, 0, 255) << box(w, h);
    gout << move_to(a.x, a.y) << rgb(at_a) << box(20, 20);
    gout << move_to(b.x, b.y) << rgb(at_b) << box(20, 20) << refresh;
}

// How many pixels of the X window differ from the last frame's.
long wrong_pixels(Display* d, unsigned long win, std::uint32_t at_a, std::uint32_t at_b) {
    XSync(d, False);
    XImage* img = XGetImage(d, win, 0, 0, w, h, AllPlanes, ZPixmap);
    if (!img) return -1;
    long wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t want = 0x0000FF;
            if (x >= a.x && x < a.x + 20 && y >= a.y && y < a.y + 20) want = at_a;
            if (x >= b.x && x < b.x + 20 && y >= b.y && y < b.y + 20) want = at_b;
            if ((XGetPixel(img, x, y) & 0xFFFFFF) != want) ++wrong;
        }
    XDestroyImage(img);
    return wrong;
}

}  // namespace

int main() {
    if (!gout.open(w, h, false)) {
        std::printf("open 0\n");
        return 1;
    }
    Display* d = nullptr;
    unsigned long win = 0;
    if (!detail::sdl_x11_window(&d, &win) || !d) {
        std::printf("x11 0\n");
        return 1;
    }
    std::printf("direct %d\nshared %d\n", detail::direct_active() ? 1 : 0, detail::direct_shared() ? 1 : 0);
    frame(0xFF0000, 0x00FF00);
    detail::direct_sync();

    // A changed frame: its requests go out, and no reply is waited for.
    const unsigned long heard = LastKnownRequestProcessed(d), sent = NextRequest(d);
    frame(0xFFFF00, 0x00FF00);
    std::printf("frame_requests %lu\n", NextRequest(d) - sent);
    std::printf("frame_round_trip %d\n", LastKnownRequestProcessed(d) != heard ? 1 : 0);

    // At once, a change elsewhere: the rectangle put last is not drawn on.
    unsigned long waits = detail::direct_waits();
    frame(0xFFFF00, 0xFFFFFF);
    std::printf("waits_elsewhere %lu\n", detail::direct_waits() - waits);

    // At once, the same place again: the server may not have read it yet.
    waits = detail::direct_waits();
    frame(0x00FFFF, 0xFFFFFF);
    std::printf("waits_same_place %lu\n", detail::direct_waits() - waits);

    // The same place after the server answered a later request.
    XSync(d, False);
    waits = detail::direct_waits();
    frame(0xFF00FF, 0xFFFFFF);
    std::printf("waits_after_answer %lu\n", detail::direct_waits() - waits);
    std::printf("wrong_pixels %ld\n", wrong_pixels(d, win, 0xFF00FF, 0xFFFFFF));

    // Drawing that is not recorded may write anywhere at once: each upload waits.
    gout.set_recording(false);
    waits = detail::direct_waits();
    frame(0x808080, 0x404040);
    frame(0x102030, 0x404040);
    std::printf("waits_unrecorded %lu\n", detail::direct_waits() - waits);
    std::printf("wrong_pixels_unrecorded %ld\n", wrong_pixels(d, win, 0x102030, 0x404040));

    std::printf("sdl_uploads %lu\n", detail::uploads_through_sdl());
    return 0;
}
