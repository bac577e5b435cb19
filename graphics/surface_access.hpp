// Direct pixel access to a 32-bit SDL surface, shared by the primitives and
// the text path. Surfaces that SDL has RLE-encoded (a transparent blit
// source) or placed in video memory must be locked around direct writes.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace genv::detail {

class surface_lock {
public:
    explicit surface_lock(SDL_Surface* s) : s_(s), locked_(SDL_MUSTLOCK(s) && SDL_LockSurface(s) == 0) {}
    ~surface_lock() {
        if (locked_) SDL_UnlockSurface(s_);
    }
    surface_lock(const surface_lock&) = delete;
    surface_lock& operator=(const surface_lock&) = delete;
    // False when the surface needed a lock and could not get one.
    bool ok() const { return locked_ || !SDL_MUSTLOCK(s_); }

private:
    SDL_Surface* s_;
    bool locked_;
};

inline std::uint32_t* row(SDL_Surface* s, int y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + static_cast<long>(y) * s->pitch);
}

inline bool on_surface(const SDL_Surface* s, long long x, long long y) {
    return x >= 0 && y >= 0 && x < s->w && y < s->h;
}

}  // namespace genv::detail
