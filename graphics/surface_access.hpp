// Direct pixel access to a 32-bit SDL surface, shared by the primitives and
// the text path. A surface in video memory must be locked around direct
// access; one that SDL keeps RLE-encoded (a transparent blit source) is
// decoded for good first.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace genv::detail {

// After a copy with a colour key, SDL keeps the source run-length encoded:
// its pixels are gone, a lock decodes the whole surface and the unlock
// encodes it again, two passes over it for every dot. So the encoding is
// dropped before the pixels are read or written, in place of a lock: one
// decode, and the key stays as it was. The next keyed copy from the surface
// asks for the encoding again, and SDL makes it then, once.
inline void drop_rle(SDL_Surface* s) {
    if ((s->flags & (SDL_RLEACCEL | SDL_SRCCOLORKEY)) == (SDL_RLEACCEL | SDL_SRCCOLORKEY))
        SDL_SetColorKey(s, SDL_SRCCOLORKEY, s->format->colorkey);
}

class surface_lock {
public:
    explicit surface_lock(SDL_Surface* s) : s_(s) {
        drop_rle(s);
        locked_ = SDL_MUSTLOCK(s) && SDL_LockSurface(s) == 0;
    }
    ~surface_lock() {
        if (locked_) SDL_UnlockSurface(s_);
    }
    surface_lock(const surface_lock&) = delete;
    surface_lock& operator=(const surface_lock&) = delete;
    // False when the surface needed a lock and could not get one.
    bool ok() const { return locked_ || !SDL_MUSTLOCK(s_); }

private:
    SDL_Surface* s_;
    bool locked_ = false;
};

inline std::uint32_t* row(SDL_Surface* s, int y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + static_cast<long>(y) * s->pitch);
}

inline bool on_surface(const SDL_Surface* s, long long x, long long y) {
    return x >= 0 && y >= 0 && x < s->w && y < s->h;
}

}  // namespace genv::detail
