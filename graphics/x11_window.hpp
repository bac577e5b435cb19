// Frames written straight into the X window, where SDL's own way to the
// screen would show them late or at a high cost. Internal to the library.
//
// SDL 1.2.15 writes an update into the X window as it is asked to. The SDL
// 1.2 API over SDL2 does not: it copies the rectangles into a texture and
// presents that texture whole, through a renderer, and for part of the
// window only some 16 ms after its last present, from a later pump. So over
// SDL2, on an X11 window whose pixels are the canvas's own words, the window
// puts its rectangles into the X window itself, with MIT-SHM where the
// server offers it and XPutImage elsewhere, and answers the X server's
// exposures.
#pragma once

#include <SDL.h>

// Xlib's display, declared as Xlib declares it, without its macros.
typedef struct _XDisplay Display;

namespace genv::detail {

// SDL's X11 display and window (0 before a window is open); false when SDL
// runs another driver. Either pointer may be null.
bool sdl_x11_window(Display** display, unsigned long* window);

// Sets SDL2's renderer to its software one unless the program chose one:
// the window's frames no longer pass through it, so loading OpenGL for it
// would only cost start-up time and memory. Call before SDL_SetVideoMode.
void prefer_plain_renderer();

// After SDL_SetVideoMode, for the window's surface: the surface that the
// frames are drawn on from now on, to go straight into the X window (the
// window's own, or one in memory shared with a local X server); null, and
// frames go through SDL, for SDL 1.2.15, another video driver, a full-screen
// or scaled window and another pixel layout.
SDL_Surface* direct_open(SDL_Surface* window);
// The window is gone or replaced: frames go through SDL again.
void direct_close();
bool direct_active();

// Writes the rectangles of the window's surface into the X window and
// hands the requests to the server.
void direct_upload(const SDL_Rect* rects, int n);
// Waits until the X server has done every upload straight into the window
// (for measurements: the next frame then draws while the server is idle).
void direct_sync();
// The X server lost the window's contents: writes the whole window again.
void window_exposed();

}  // namespace genv::detail
