// Runs an example program headless: the events a user would make are put
// into the window's queue ahead, followed by the window's close, and the
// program's main (compiled in as example_main) runs until the close. The
// test then reads the last frame the program showed.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "sdl_events.hpp"

int example_main();

namespace extest {

class Script {
public:
    void click(int x, int y) {
        events.push_back(sdlev::motion(static_cast<Uint16>(x), static_cast<Uint16>(y), 0));
        events.push_back(
            sdlev::button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, static_cast<Uint16>(x), static_cast<Uint16>(y)));
        events.push_back(
            sdlev::button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, static_cast<Uint16>(x), static_cast<Uint16>(y)));
    }
    void press(SDLKey sym, Uint16 unicode = 0) {
        events.push_back(sdlev::key(SDL_KEYDOWN, sym, unicode));
        events.push_back(sdlev::key(SDL_KEYUP, sym, 0));
    }
    void type(const std::string& text) {
        for (const char c : text) press(static_cast<SDLKey>(c), static_cast<Uint16>(c));
    }

    // Queues the script and the close, then runs the program; its exit status.
    // SDL's queue holds 128 events, so a script stays shorter than that.
    int run() {
        for (SDL_Event& e : events)
            if (SDL_PushEvent(&e) != 0) return -1;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        if (SDL_PushEvent(&quit) != 0) return -1;
        return example_main();
    }

private:
    std::vector<SDL_Event> events;
};

}  // namespace extest
