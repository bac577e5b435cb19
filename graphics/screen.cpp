// The screen: cursor and caption. Opening the window and showing its frames
// are in window.cpp, start-up and shut-down in startup.cpp.
#include <SDL.h>

#include "graphics.hpp"

namespace genv {

void groutput::showmouse(bool show) { SDL_ShowCursor(show ? 1 : 0); }

void groutput::movemouse(int x, int y) { SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y)); }

void groutput::set_title(const std::string& title) { SDL_WM_SetCaption(title.c_str(), nullptr); }

}  // namespace genv
