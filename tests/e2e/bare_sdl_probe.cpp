// A window of SDL 1.2 alone, with no toolkit over it: what a burst of input
// costs SDL and Xlib themselves, for input_flood_test.cpp to hold the
// toolkit's cost against. Waits for events as a plain SDL program does and
// prints each key press as "key <sym> motions <n>", with the motions SDL
// handed out since the last key. SDL's own queue keeps at most 128 events,
// so under a burst it drops what does not fit, keys among them.
#include <SDL.h>

#include <cstdio>

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 2;
    SDL_Surface* screen = SDL_SetVideoMode(600, 600, 0, 0);
    if (!screen) return 2;
    SDL_FillRect(screen, nullptr, 0);
    SDL_Flip(screen);
    SDL_Event e;
    long motions = 0;
    while (SDL_WaitEvent(&e) && e.type != SDL_QUIT) {
        if (e.type == SDL_MOUSEMOTION) ++motions;
        if (e.type != SDL_KEYDOWN) continue;
        std::printf("key %d motions %ld\n", static_cast<int>(e.key.keysym.sym), motions);
        std::fflush(stdout);
        motions = 0;
    }
    SDL_Quit();
    return 0;
}
