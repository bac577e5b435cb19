// The window: its opening, and the uploads that show its frames, through
// SDL or straight into the X window (x11_window.cpp).
#include <SDL.h>

#include <vector>

#include "driver.hpp"
#include "frame_record.hpp"
#include "graphics.hpp"
#include "keys.hpp"
#include "platform.hpp"
#include "wait.hpp"

namespace genv {

using detail::rec;
using detail::recorder;

int detail::window_bpp = 32;

namespace {

// Drawing on the window that is not recorded writes its surface at once,
// before any frame code could ask whether the X server has read it: so
// then each upload waits for the server.
void unannounced_writes(const recorder& r) {
    if (!detail::recorded(r.owner)) detail::direct_before_write(0, 0, r.whole().x1, r.whole().y1);
}

}  // namespace

void detail::upload(recorder& r, const std::vector<rect>& rs) {
    r.sdl_rects.clear();
    for (const rect& x : rs) {
        if (x.empty()) continue;
        if (r.own) detail::convert_rect(r.own, r.window, x);
        r.sdl_rects.push_back({static_cast<Sint16>(x.x0), static_cast<Sint16>(x.y0), static_cast<Uint16>(x.x1 - x.x0),
                               static_cast<Uint16>(x.y1 - x.y0)});
        r.stats.uploaded += static_cast<unsigned long long>(x.area());
    }
    if (r.sdl_rects.empty()) return;
    if (detail::direct_active()) {
        detail::direct_upload(r.sdl_rects.data(), static_cast<int>(r.sdl_rects.size()));
        unannounced_writes(r);
    } else {
        SDL_UpdateRects(r.window, static_cast<int>(r.sdl_rects.size()), r.sdl_rects.data());
        ++r.sdl_uploads;
        if (r.over_sdl2) detail::note_late_present();
    }
    ++r.stats.uploads;
    r.stats.rects += r.sdl_rects.size();
}

void detail::upload_whole(recorder& r) {
    SDL_Surface* shown = r.window ? r.window : r.target;
    if (!shown) return;
    if (r.own) detail::convert_rect(r.own, r.window, r.whole());
    if (detail::direct_active() && shown == r.window) {
        const SDL_Rect all = {0, 0, static_cast<Uint16>(shown->w), static_cast<Uint16>(shown->h)};
        detail::direct_upload(&all, 1);
        unannounced_writes(r);
    } else {
        SDL_Flip(shown);
        ++r.sdl_uploads;
    }
    ++r.stats.uploads;
    ++r.stats.rects;
    r.stats.uploaded += static_cast<unsigned long long>(shown->w) * static_cast<unsigned long long>(shown->h);
}

bool groutput::open(unsigned w, unsigned h, bool fullscreen) {
    if (!detail::video_driver_shows_window()) {
        pen_x = static_cast<int>(w / 2), pen_y = static_cast<int>(h / 2);
        surface = nullptr;
        return false;
    }
    recorder& r = rec();
    // Our own surface goes with the window it stood for; SDL frees the window's.
    if (r.owner == this && r.own && surface == r.own) {
        SDL_FreeSurface(r.own);
        surface = nullptr;
    }
    r.reset();
    r.reserve();
    r.own = nullptr;
    detail::direct_close();
    detail::prefer_plain_renderer();
    r.over_sdl2 = detail::sdl_over_sdl2();
    Uint32 flags = SDL_HWSURFACE | SDL_DOUBLEBUF;
    if (fullscreen) flags |= SDL_FULLSCREEN;
    SDL_Surface* win = SDL_SetVideoMode(static_cast<int>(w), static_cast<int>(h), detail::window_bpp, flags);
    r.owner = this;
    r.window = win;
    r.target = win;
    r.flips = win && (win->flags & SDL_DOUBLEBUF) == SDL_DOUBLEBUF;
    // A window whose pixels are not 0x00RRGGBB words (10 bits a channel,
    // 16 bits a pixel) gets a canvas of its own, converted as it is shown.
    if (win && !detail::canvas_layout(win->format)) {
        r.own = SDL_CreateRGBSurface(SDL_HWSURFACE | SDL_SRCCOLORKEY, win->w, win->h, 32, 0, 0, 0, 0);
        if (r.own) r.target = r.own;
    }
    // A new window starts black everywhere: SDL 1.2.15 clears it, the SDL 1.2
    // API over SDL2 may hand back whatever its memory held.
    if (win) SDL_FillRect(win, nullptr, 0);
    if (win && !r.own && !r.flips)
        if (SDL_Surface* drawn = detail::direct_open(win)) r.target = drawn;
    surface = r.target;
    r.set_recording();
    pen_x = static_cast<int>(w / 2);
    pen_y = static_cast<int>(h / 2);
    return surface != nullptr;
}

unsigned long detail::uploads_through_sdl() { return rec().sdl_uploads; }

}  // namespace genv
