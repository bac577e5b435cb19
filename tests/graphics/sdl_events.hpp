// SDL event records as a window system would deliver them, for pushing
// into SDL's queue in tests.
#pragma once

#include <SDL.h>

namespace sdlev {

inline SDL_Event key(Uint8 type, SDLKey sym, Uint16 unicode) {
    SDL_Event e{};
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.unicode = unicode;
    return e;
}

inline SDL_Event button(Uint8 type, Uint8 b, Uint16 x, Uint16 y) {
    SDL_Event e{};
    e.button.type = type;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.button = b;
    e.button.x = x;
    e.button.y = y;
    return e;
}

inline SDL_Event motion(Uint16 x, Uint16 y, Uint8 held) {
    SDL_Event e{};
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.state = held;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = 3;
    e.motion.yrel = -2;
    return e;
}

}  // namespace sdlev
