// The clipboard's side of the window system's messages. Internal to the library.
#pragma once

#include <SDL.h>

namespace genv::detail {

// A message that SDL hands out as SDL_SYSWMEVENT, seen by the wait's event
// filter: requests for the text the program put on the clipboard are
// answered here, and the loss of the clipboard to another program is noted.
// SDL keeps the message only while its filter runs, so it is read at once.
void clipboard_message(const SDL_SysWMmsg& msg);

}  // namespace genv::detail
