// The screen: start-up before main and shut-down at exit.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdlib>

#include "graphics.hpp"
#include "wait.hpp"

namespace genv {

void shut_down();

namespace {

bool shut = false;

void shut_down_at_exit() {
    if (!shut) shut_down();
}

}  // namespace

// Releases what the screen holds and ends SDL_ttf and SDL, exactly once:
// from the screen's destructor, or at exit if that never ran.
void shut_down() {
    if (shut) return;
    shut = true;
    detail::stop_timer();
    groutput& g = groutput::instance();
    if (g.surface) SDL_FreeSurface(g.surface);
    if (g.font) TTF_CloseFont(g.font);
    g.surface = nullptr;
    g.font = nullptr;
    g.antialias = false;
    SDL_Quit();
    TTF_Quit();
}

// SDL's timer subsystem is not started: its thread wakes every millisecond
// even when no timer runs. The periodic timer has a thread of its own, and
// SDL_GetTicks works without the subsystem.
groutput::groutput() {
    if (SDL_Init(SDL_INIT_VIDEO) < 0) std::exit(1);
    SDL_EnableUNICODE(1);
    surface = nullptr;
    if (TTF_Init() < 0) std::exit(1);
    std::atexit(shut_down_at_exit);
}

groutput::~groutput() { shut_down(); }

groutput& groutput::instance() {
    static groutput single_inst;
    return single_inst;
}

bool groutput::open(unsigned w, unsigned h, bool fullscreen) {
    Uint32 flags = SDL_HWSURFACE | SDL_DOUBLEBUF;
    if (fullscreen) flags |= SDL_FULLSCREEN;
    surface = SDL_SetVideoMode(static_cast<int>(w), static_cast<int>(h), 32, flags);
    pen_x = static_cast<int>(w / 2);
    pen_y = static_cast<int>(h / 2);
    return surface != nullptr;
}

void groutput::refresh() {
    if (surface) SDL_Flip(surface);
}

void groutput::showmouse(bool show) { SDL_ShowCursor(show ? 1 : 0); }

void groutput::movemouse(int x, int y) { SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y)); }

void groutput::set_title(const std::string& title) { SDL_WM_SetCaption(title.c_str(), nullptr); }

}  // namespace genv
