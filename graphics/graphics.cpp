// Canvas life cycle and the pixel-level drawing primitives.
#include "graphics.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "frame.hpp"
#include "surface_access.hpp"

namespace genv {

using detail::on_surface;
using detail::row;
using detail::surface_lock;

namespace {

// SDL_Rect holds 16-bit fields, so rectangles are cut to the surface in
// full-width arithmetic first; what reaches SDL always fits.
bool clip_rect(long long& x, long long& y, long long& w, long long& h, long long sw, long long sh) {
    if (x < 0) w += x, x = 0;
    if (y < 0) h += y, y = 0;
    w = std::min(w, sw - x);
    h = std::min(h, sh - y);
    return w > 0 && h > 0;
}

SDL_Rect to_rect(long long x, long long y, long long w, long long h) {
    SDL_Rect r;
    r.x = static_cast<Sint16>(x);
    r.y = static_cast<Sint16>(y);
    r.w = static_cast<Uint16>(w);
    r.h = static_cast<Uint16>(h);
    return r;
}

}  // namespace

canvas::canvas() = default;

canvas::canvas(int w, int h) { open(static_cast<unsigned>(w), static_cast<unsigned>(h)); }

canvas::canvas(const canvas& c)
    : pen_x(c.pen_x), pen_y(c.pen_y), pen_color(c.pen_color), transparent(c.transparent), antialias(c.antialias) {
    if (c.surface) {
        if (detail::recorded(&c)) detail::flush();
        const int px = pen_x, py = pen_y;
        if (open(static_cast<unsigned>(c.surface->w), static_cast<unsigned>(c.surface->h))) {
            // Row copies keep every bit, also where the source has a colour
            // key set that a blit would honour.
            surface_lock src(c.surface), dst(surface);
            if (src.ok() && dst.ok()) {
                const std::size_t bytes = static_cast<std::size_t>(c.surface->w) * 4;
                for (int y = 0; y < c.surface->h; ++y) std::memcpy(row(surface, y), row(c.surface, y), bytes);
            }
        }
        pen_x = px;
        pen_y = py;
    }
    // A copy of a canvas with a font renders it blended, whatever the original does.
    if (c.font) {
        const int size = c.font_size < 0 ? 16 : c.font_size;
        font = TTF_OpenFont(c.font_file.c_str(), size);
        if (font) {
            font_file = c.font_file;
            font_size = size;
            antialias = true;
        }
    }
}

canvas::~canvas() {
    if (surface) SDL_FreeSurface(surface);
    if (font) TTF_CloseFont(font);
}

void canvas::refresh() {}

bool canvas::open(unsigned w, unsigned h) {
    // The window's canvas turned into a plain one: its frames are gone.
    detail::forget(this);
    if (surface) SDL_FreeSurface(surface);
    // SDL keeps pitches in 16 bits and rectangle positions in signed 16 bits:
    // wider or taller surfaces (sizes that would turn negative included)
    // could not be filled or copied whole, so there are none.
    surface = w < 16384 && h < 32768 ? SDL_CreateRGBSurface(SDL_HWSURFACE | SDL_SRCCOLORKEY, static_cast<int>(w),
                                                            static_cast<int>(h), 32, 0, 0, 0, 0)
                                     : nullptr;
    pen_x = static_cast<int>(w / 2);
    pen_y = static_cast<int>(h / 2);
    return surface != nullptr;
}

int canvas::width() const { return surface ? surface->w : 0; }

int canvas::height() const { return surface ? surface->h : 0; }

std::uint32_t canvas::pixel(int x, int y) const {
    if (!surface || !on_surface(surface, x, y)) return 0;
    if (detail::recorded(this)) detail::flush();
    surface_lock lock(surface);
    return lock.ok() ? row(surface, y)[x] : 0;
}

void canvas::set_color(int r, int g, int b) {
    pen_color = (static_cast<std::uint32_t>(r) & 0xFF) << 16 | (static_cast<std::uint32_t>(g) & 0xFF) << 8 |
                (static_cast<std::uint32_t>(b) & 0xFF);
}

bool canvas::move_point(int dx, int dy) {
    if (!surface) return false;
    const long long tx = static_cast<long long>(pen_x) + dx, ty = static_cast<long long>(pen_y) + dy;
    if (!on_surface(surface, tx, ty)) return false;
    pen_x = static_cast<int>(tx);
    pen_y = static_cast<int>(ty);
    return true;
}

void canvas::draw_dot() {
    // The pen may lie right of the surface after TrueType text.
    if (!surface || !on_surface(surface, pen_x, pen_y)) return;
    if (detail::recorded(this)) {
        detail::record_dot(pen_x, pen_y, pen_color);
        return;
    }
    surface_lock lock(surface);
    if (lock.ok()) row(surface, pen_y)[pen_x] = pen_color;
}

void canvas::draw_line(int dx, int dy) { draw_segment(dx, dy); }

void canvas::draw_line_to(int x, int y) {
    draw_segment(static_cast<long long>(x) - pen_x, static_cast<long long>(y) - pen_y);
}

void canvas::draw_segment(long long dx, long long dy) {
    if (!surface || !on_surface(surface, pen_x, pen_y)) return;
    if (detail::recorded(this)) {
        // The pen goes where drawing would leave it; the frame draws the pixels.
        detail::line_walk w(pen_x, pen_y, dx, dy);
        long long steps = 0;
        for (; steps < w.lng; ++steps) {
            int nx, ny;
            w.next(nx, ny);
            if (!on_surface(surface, nx, ny)) break;
            w.x = nx;
            w.y = ny;
        }
        detail::record_line(pen_x, pen_y, dx, dy, steps, pen_color);
        pen_x = w.x;
        pen_y = w.y;
        return;
    }
    surface_lock lock(surface);
    if (!lock.ok()) return;
    detail::line_walk w(pen_x, pen_y, dx, dy);  // offsets span at most 2^32
    row(surface, pen_y)[pen_x] = pen_color;
    for (long long i = 0; i < w.lng; ++i) {
        int nx, ny;
        w.next(nx, ny);
        if (!on_surface(surface, nx, ny)) return;
        pen_x = w.x = nx;
        pen_y = w.y = ny;
        row(surface, pen_y)[pen_x] = pen_color;
    }
}

void canvas::draw_box(int dx, int dy) {
    if (!surface) return;
    const long long fx = static_cast<long long>(pen_x) + dx, fy = static_cast<long long>(pen_y) + dy;
    if (!on_surface(surface, fx, fy)) return;
    long long left = dx > 0 ? pen_x : fx, top = dy > 0 ? pen_y : fy;
    long long w = std::llabs(dx) + 1LL, h = std::llabs(dy) + 1LL;
    pen_x = static_cast<int>(fx);
    pen_y = static_cast<int>(fy);
    if (!clip_rect(left, top, w, h, surface->w, surface->h)) return;
    if (detail::recorded(this)) {
        detail::record_box(
            {static_cast<int>(left), static_cast<int>(top), static_cast<int>(left + w), static_cast<int>(top + h)},
            pen_color);
        return;
    }
    SDL_Rect r = to_rect(left, top, w, h);
    detail::drop_rle(surface);
    SDL_FillRect(surface, &r, pen_color);
}

void canvas::set_transparent(bool t) {
    transparent = t;
    // The colour key a transparent copy left on the surface goes with the flag.
    if (!t && surface && (surface->flags & SDL_SRCCOLORKEY)) SDL_SetColorKey(surface, 0, 0);
}

void canvas::blitfrom(const canvas& c, int x, int y, int w, int h, int to_x, int to_y) {
    if (!surface || !c.surface) return;
    if (detail::recorded(&c)) detail::flush();
    if (&c == this && transparent) {
        // SDL's colour-keyed copy cannot read the surface it writes to.
        SDL_SetColorKey(surface, SDL_SRCCOLORKEY | SDL_RLEACCEL, SDL_MapRGB(surface->format, 0, 0, 0));
        const canvas source(c);
        blitfrom(source, x, y, w, h, to_x, to_y);
        return;
    }
    long long sx = x == -1 ? 0 : x, sy = y == -1 ? 0 : y;
    long long sw = w == -1 ? c.surface->w : w, sh = h == -1 ? c.surface->h : h;
    long long dx = to_x, dy = to_y;
    if (c.transparent)
        SDL_SetColorKey(c.surface, SDL_SRCCOLORKEY | SDL_RLEACCEL, SDL_MapRGB(c.surface->format, 0, 0, 0));
    else if (c.surface->flags & SDL_SRCCOLORKEY)
        SDL_SetColorKey(c.surface, 0, 0);
    // Cut the source rectangle to the source, moving the target with it,
    // then the target rectangle to the target, moving the source with it.
    const long long sx0 = sx, sy0 = sy;
    if (!clip_rect(sx, sy, sw, sh, c.surface->w, c.surface->h)) return;
    dx += sx - sx0;
    dy += sy - sy0;
    const long long dx0 = dx, dy0 = dy;
    if (!clip_rect(dx, dy, sw, sh, surface->w, surface->h)) return;
    sx += dx - dx0;
    sy += dy - dy0;
    SDL_Rect src = to_rect(sx, sy, sw, sh), dst = to_rect(dx, dy, sw, sh);
    if (detail::recorded(this)) {
        detail::record_copy(c.surface, src, dst.x, dst.y, c.transparent);
        return;
    }
    // The source keeps its encoding: copies from it are what it is for.
    detail::drop_rle(surface);
    SDL_UpperBlit(c.surface, &src, surface, &dst);
}

bool canvas::save(const std::string& file) const {
    if (!surface) return false;
    if (detail::recorded(this)) detail::flush();
    SDL_RWops* out = SDL_RWFromFile(file.c_str(), "wb");
    if (!out) return false;
    return SDL_SaveBMP_RW(surface, out, 1) == 0;
}

void refresh(canvas& out) { out.refresh(); }

}  // namespace genv
