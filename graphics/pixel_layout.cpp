// Colour conversion from the canvas's 0x00RRGGBB words into a window of
// another pixel layout (10 bits a channel, 16 bits a pixel).
#include <SDL.h>

#include <cstdint>

#include "frame.hpp"
#include "surface_access.hpp"

namespace genv::detail {

namespace {

// Conversion tables for one pixel layout: the word for each 8-bit value of
// red, green and blue, the alpha bits set.
struct layout_tables {
    Uint32 rmask = 0, gmask = 0, bmask = 0, amask = 0;
    Uint32 r[256], g[256], b[256];
};

// Scales an 8-bit value to the mask's width by repeating its bits and keeping the top ones, so 0
// stays 0 and 255 fills the mask. For 10 bits, 0xAB becomes 0xABAB, shifted right by 6 to 0x2AE;
// for 5 bits it is 0xAB >> 3 = 0x15.
Uint32 channel(unsigned v, Uint32 mask) {
    if (!mask) return 0;
    int shift = 0, bits = 0;
    while (!(mask >> shift & 1)) ++shift;
    while (shift + bits < 32 && (mask >> (shift + bits) & 1)) ++bits;
    std::uint64_t val = 0;
    int filled = 0;
    while (filled < bits) val = val << 8 | v, filled += 8;
    val >>= filled - bits;
    return static_cast<Uint32>(val << shift) & mask;
}

// Keeps tables for the last layout only: a call with other masks refills the same object, changing
// what earlier references see.
const layout_tables& tables_for(const SDL_PixelFormat* f) {
    static layout_tables t;
    static bool built = false;
    if (!built || t.rmask != f->Rmask || t.gmask != f->Gmask || t.bmask != f->Bmask || t.amask != f->Amask) {
        t.rmask = f->Rmask, t.gmask = f->Gmask, t.bmask = f->Bmask, t.amask = f->Amask;
        for (unsigned v = 0; v < 256; ++v) {
            // Alpha goes into the red table alone, since each pixel ORs in one red entry.
            t.r[v] = channel(v, f->Rmask) | f->Amask;
            t.g[v] = channel(v, f->Gmask);
            t.b[v] = channel(v, f->Bmask);
        }
        built = true;
    }
    return t;
}

}  // namespace

bool canvas_layout(const SDL_PixelFormat* f) {
    return f->BitsPerPixel == 32 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 && f->Bmask == 0xFF;
}

// Copies the half-open rectangle r to the same place in `to`. The table path does no clipping, so
// r must lie within both surfaces.
void convert_rect(SDL_Surface* from, SDL_Surface* to, const rect& r) {
    const int bpp = to->format->BytesPerPixel;
    if (bpp != 2 && bpp != 4) {
        SDL_Rect sr = {static_cast<Sint16>(r.x0), static_cast<Sint16>(r.y0), static_cast<Uint16>(r.x1 - r.x0),
                       static_cast<Uint16>(r.y1 - r.y0)};
        // SDL writes the clipped rectangle back into the destination argument, hence a separate
        // copy.
        SDL_Rect dr = sr;
        SDL_UpperBlit(from, &sr, to, &dr);
        return;
    }
    const layout_tables& t = tables_for(to->format);
    surface_lock lf(from), lt(to);
    if (!lf.ok() || !lt.ok()) return;
    for (int y = r.y0; y < r.y1; ++y) {
        const std::uint32_t* src = row(from, y);
        // The pitch counts bytes, so the row is found before the cast to pixels.
        std::uint8_t* dst = static_cast<std::uint8_t*>(to->pixels) + static_cast<long>(y) * to->pitch;
        if (bpp == 4) {
            auto* d = reinterpret_cast<std::uint32_t*>(dst);
            for (int x = r.x0; x < r.x1; ++x) {
                const std::uint32_t v = src[x];
                d[x] = t.r[v >> 16 & 0xFF] | t.g[v >> 8 & 0xFF] | t.b[v & 0xFF];
            }
        } else {
            auto* d = reinterpret_cast<std::uint16_t*>(dst);
            for (int x = r.x0; x < r.x1; ++x) {
                const std::uint32_t v = src[x];
                // With 5-6-5 masks, 0xFF8000 gives 0xF800 | 0x0400 | 0 = 0xFC00.
                d[x] = static_cast<std::uint16_t>(t.r[v >> 16 & 0xFF] | t.g[v >> 8 & 0xFF] | t.b[v & 0xFF]);
            }
        }
    }
}

}  // namespace genv::detail
