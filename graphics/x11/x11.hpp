// What the X11 side of the platform shares among its files. Internal to x11/.
//
// SDL's X11 driver holds the one X connection the library talks on: the
// wait sleeps on it, frames go straight into SDL's window on it, the
// clipboard's window and the keyboard map are read through it.
#pragma once

// Xlib's display, declared as Xlib declares it, without its macros.
typedef struct _XDisplay Display;

namespace genv::detail {

// SDL's X11 display and window (0 before a window is open), and the window
// manager's frame and the full-screen window SDL keeps beside it; false when
// SDL runs another driver. Any pointer may be null.
bool sdl_x11_window(Display** display, unsigned long* window, unsigned long* frame = nullptr,
                    unsigned long* full_screen = nullptr);

// The library itself sent requests on the display (an upload straight
// into the window), starting at request number `before`. They read no
// reply, so if nothing else spoke to the server since the wait's last pump,
// the wait may still sleep without pumping first.
void note_own_requests(Display* d, unsigned long before);

}  // namespace genv::detail
