// The screen: the window and what it shows. Start-up and shut-down are in startup.cpp.
#include <SDL.h>

#include "graphics.hpp"

namespace genv {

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
