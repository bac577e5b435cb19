// Text: the built-in 8 x 17 bitmap font and TrueType fonts through SDL_ttf.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include "charfaces.hpp"
#include "codepage.hpp"
#include "frame.hpp"
#include "graphics.hpp"
#include "mix.hpp"
#include "surface_access.hpp"

namespace genv {

using detail::mix;
using detail::rect;
using detail::row;
using detail::surface_lock;

namespace {

constexpr int glyph_w = 8;
constexpr int glyph_h = 17;
constexpr int ascent = 13;
constexpr int descent = 4;

// Per glyph row: which columns have intensity 15 (bit k for column k), the
// rows that hold any ink, and whether the glyph holds any intensity between
// 0 and 15. The font's shapes are one-bit, so a glyph is normally a few rows
// of plain stores.
struct glyph_plan {
    std::array<std::uint8_t, glyph_h> full{};
    int first = glyph_h, last = -1;
    bool mixed = false;
};

constexpr std::array<glyph_plan, 256> make_plans() {
    std::array<glyph_plan, 256> plans{};
    for (int g = 0; g < 256; ++g)
        for (int r = 0; r < glyph_h; ++r)
            for (int k = 0; k < glyph_w; ++k) {
                const unsigned a = (charfaces[g][r] >> (4 * k)) & 0xF;
                if (a == 15) plans[g].full[r] |= static_cast<std::uint8_t>(1u << k);
                if (a != 0 && a != 15) plans[g].mixed = true;
                if (a != 0) {
                    plans[g].first = std::min(plans[g].first, r);
                    plans[g].last = std::max(plans[g].last, r);
                }
            }
    return plans;
}

const std::array<glyph_plan, 256> plans = make_plans();

// For a row's bit pattern, the colour bits each of the 8 columns takes from
// the pen: a branch-free masked store of the whole row, which the compiler
// turns into a few vector operations.
struct row_masks {
    std::uint32_t m[glyph_w];
};

constexpr std::array<row_masks, 256> make_masks() {
    std::array<row_masks, 256> masks{};
    for (unsigned bits = 0; bits < 256; ++bits)
        for (int k = 0; k < glyph_w; ++k) masks[bits].m[k] = (bits >> k) & 1u ? 0x00FFFFFFu : 0u;
    return masks;
}

constexpr std::array<row_masks, 256> masks = make_masks();

inline void plot(std::uint32_t& px, std::uint32_t pen, unsigned a) {
    if (a == 15)
        px = (px & 0xFF000000u) | (pen & 0x00FFFFFFu);
    else if (a != 0)
        px = mix(px, pen, a);
}

// One column of a glyph, cell top at row top.
void draw_column(SDL_Surface* s, int top, int x, std::uint8_t c, int k, std::uint32_t pen) {
    for (int r = 0; r < glyph_h; ++r) plot(row(s, top + r)[x], pen, (charfaces[c][r] >> (4 * k)) & 0xF);
}

// A whole glyph cell that lies on the surface.
void draw_cell(SDL_Surface* s, int top, int x, std::uint8_t c, std::uint32_t pen) {
    const glyph_plan& plan = plans[c];
    if (plan.mixed) {
        for (int k = 0; k < glyph_w; ++k) draw_column(s, top, x + k, c, k, pen);
        return;
    }
    for (int r = plan.first; r <= plan.last; ++r) {
        const std::uint32_t* m = masks[plan.full[r]].m;
        std::uint32_t* p = row(s, top + r) + x;
        for (int k = 0; k < glyph_w; ++k) p[k] = (p[k] & ~m[k]) | (pen & m[k]);
    }
}

// Columns 0..last of glyph c with its cell's top-left corner at (x, top),
// only where they lie inside clip.
void draw_cut_cell(SDL_Surface* s, int x, int top, std::uint8_t c, int last, std::uint32_t pen, const rect& clip) {
    if (last == glyph_w - 1 && x >= clip.x0 && x + glyph_w <= clip.x1 && top >= clip.y0 && top + glyph_h <= clip.y1) {
        draw_cell(s, top, x, c, pen);
        return;
    }
    const int k0 = std::max(0, clip.x0 - x), k1 = std::min(last, clip.x1 - 1 - x);
    const int r0 = std::max(0, clip.y0 - top), r1 = std::min(glyph_h - 1, clip.y1 - 1 - top);
    for (int k = k0; k <= k1; ++k)
        for (int r = r0; r <= r1; ++r) plot(row(s, top + r)[x + k], pen, (charfaces[c][r] >> (4 * k)) & 0xF);
}

// The placement rules of the built-in font, from the pen on a w x h surface:
// calls cell(x, top, c, last) for each glyph c drawn, columns 0..last of its
// cell at (x, top), and leaves the pen where the text ends.
template <typename Cell>
void lay_out(int w, int h, int& pen_x, int& pen_y, const char* s, std::size_t n, Cell&& cell) {
    const int x0 = pen_x;
    if (pen_y <= ascent - 1 || pen_y + descent >= h || n == 0) return;
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<std::uint8_t>(s[i]);
        if (c == '\n') {
            const long long ny = static_cast<long long>(pen_y) + glyph_h;
            if (x0 < 0 || x0 >= w || ny >= h) return;
            pen_x = x0;
            pen_y = static_cast<int>(ny);
            continue;
        }
        if (pen_y + descent >= h) return;
        // After TrueType text the pen may lie right of the surface.
        if (pen_x < 0 || pen_x >= w) return;
        const int top = pen_y - ascent;
        if (pen_x + glyph_w - 1 < w - 1) {
            cell(pen_x, top, c, glyph_w - 1);
            pen_x += glyph_w;
            continue;
        }
        // The glyph reaches the right edge: drawn up to the surface's last
        // column, which stops the whole text.
        cell(pen_x, top, c, w - 1 - pen_x);
        pen_x = w - 1;
        return;
    }
}

}  // namespace

rect detail::builtin_text_layout(int w, int h, int& pen_x, int& pen_y, const char* s, std::size_t n, bool& mixes) {
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    bool mixed = false;
    lay_out(w, h, pen_x, pen_y, s, n, [&](int x, int top, std::uint8_t c, int last) {
        const glyph_plan& plan = plans[c];
        if (plan.last < 0) return;
        mixed |= plan.mixed;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x + last + 1);
        y0 = std::min(y0, top + plan.first);
        y1 = std::max(y1, top + plan.last + 1);
    });
    mixes = mixed;
    return x0 < x1 ? rect{x0, y0, x1, y1} : rect{};
}

int detail::builtin_text_same_until(int pen_x, const char* a, std::size_t na, const char* b, std::size_t nb) {
    // After a line break the text comes back to the pen's column.
    if (std::memchr(a, '\n', na) || std::memchr(b, '\n', nb)) return pen_x;
    std::size_t k = 0;
    while (k < na && k < nb && a[k] == b[k]) ++k;
    // Each glyph inks its own cell alone, and the first that differs starts no further left.
    return static_cast<int>(std::min<long long>(pen_x + static_cast<long long>(k) * glyph_w, INT_MAX));
}

void detail::builtin_text_draw(SDL_Surface* s, int pen_x, int pen_y, const char* text, std::size_t n,
                               std::uint32_t colour, const rect& clip) {
    lay_out(s->w, s->h, pen_x, pen_y, text, n,
            [&](int x, int top, std::uint8_t c, int last) { draw_cut_cell(s, x, top, c, last, colour, clip); });
}

void canvas::draw_text(const std::string& s) {
    if (!surface) return;
    if (font)
        draw_ttf_text(s);
    else
        draw_builtin_text(s);
}

void canvas::draw_builtin_text(const std::string& s) {
    if (detail::recorded(this)) {
        const int x = pen_x, y = pen_y;
        bool mixes = false;
        const rect area = detail::builtin_text_layout(surface->w, surface->h, pen_x, pen_y, s.data(), s.size(), mixes);
        detail::record_text(x, y, s, pen_color, area, mixes);
        return;
    }
    if (pen_y <= ascent - 1 || pen_y + descent >= surface->h || s.empty()) return;
    surface_lock lock(surface);
    if (!lock.ok()) return;
    const rect all = {0, 0, surface->w, surface->h};
    lay_out(surface->w, surface->h, pen_x, pen_y, s.data(), s.size(),
            [&](int x, int top, std::uint8_t c, int last) { draw_cut_cell(surface, x, top, c, last, pen_color, all); });
}

void canvas::draw_ttf_text(const std::string& s) {
    SDL_Color fg;
    fg.r = static_cast<Uint8>(pen_color >> 16);
    fg.g = static_cast<Uint8>(pen_color >> 8);
    fg.b = static_cast<Uint8>(pen_color);
    fg.unused = 0;
    // The toolkit's bytes become UTF-8; ASCII and UTF-8 go as they are.
    const bool converts = detail::ttf_converts(s);
    const std::string converted = converts ? to_utf8(s) : std::string();
    const char* utf8 = converts ? converted.c_str() : s.c_str();
    SDL_Surface* img = antialias ? TTF_RenderUTF8_Blended(font, utf8, fg) : TTF_RenderUTF8_Solid(font, utf8, fg);
    if (!img) return;
    // The target position must fit SDL_Rect's 16-bit fields; beyond the
    // widest surface SDL allows nothing would show anyway.
    const bool shows = pen_x < surface->w && pen_y < surface->h && pen_x > -img->w && pen_y > -img->h;
    if (shows && detail::recorded(this)) {
        const int advance = img->w;
        detail::record_image(img, pen_x, pen_y, s, pen_color, antialias);
        pen_x = advance > INT_MAX - pen_x ? INT_MAX : pen_x + advance;
        return;
    }
    if (shows) {
        SDL_Rect dst;
        dst.x = static_cast<Sint16>(pen_x);
        dst.y = static_cast<Sint16>(pen_y);
        detail::drop_rle(surface);  // blitting onto a run-length encoded canvas would decode and encode it
        SDL_UpperBlit(img, nullptr, surface, &dst);
    }
    pen_x = img->w > INT_MAX - pen_x ? INT_MAX : pen_x + img->w;
    SDL_FreeSurface(img);
}

bool canvas::load_font(const std::string& file, int size, bool aa) {
    if (size < 0) size = 16;
    if (font) {
        TTF_CloseFont(font);
        font = nullptr;
    }
    if (detail::recorded(this)) detail::font_changed();
    font = TTF_OpenFont(file.c_str(), size);
    if (!font) return false;
    font_file = file;
    font_size = size;
    antialias = aa;
    return true;
}

int canvas::twidth(const std::string& s) const {
    if (font) {
        int w = 0, h = 0;
        const bool converts = detail::ttf_converts(s);
        return TTF_SizeUTF8(font, converts ? to_utf8(s).c_str() : s.c_str(), &w, &h) == 0 ? w : 0;
    }
    std::size_t longest = 0, current = 0;
    for (const char ch : s) {
        if (ch == '\n') {
            current = 0;
            continue;
        }
        longest = std::max(longest, ++current);
    }
    return static_cast<int>(std::min<std::size_t>(longest, INT_MAX / glyph_w) * glyph_w);
}

int canvas::cascent() const { return font ? TTF_FontAscent(font) : ascent; }

int canvas::cdescent() const { return font ? -TTF_FontDescent(font) : descent; }

}  // namespace genv
