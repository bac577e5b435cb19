// Frames written straight into the X window, where SDL's own way to the
// screen would show them late or at a high cost. Internal to the library.
//
// SDL 1.2.15 writes an update into the X window as it is asked to, but then
// waits for the X server to have drawn it (XSync): one round trip for every
// frame. The SDL 1.2 API over SDL2 copies the rectangles into a texture and
// presents that texture whole, through a renderer, and for part of the
// window only some 16 ms after its last present, from a later pump. So on
// an X11 window whose pixels are the canvas's own words, under either SDL,
// the window puts its rectangles into the X window itself, with MIT-SHM
// where the server offers it and XPutImage elsewhere, hands them to the
// server and goes on; over SDL2 it also answers the X server's exposures,
// which SDL 1.2.15 answers from its own surface, the one drawn on.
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
// window's own, or over SDL2 one in memory shared with a local X server);
// null, and frames go through SDL, for another video driver, a full-screen
// or scaled window and another pixel layout.
SDL_Surface* direct_open(SDL_Surface* window);
// The window is gone or replaced: frames go through SDL again.
void direct_close();
bool direct_active();

// Writes the rectangles of the window's surface into the X window and
// hands the requests to the server, waiting for nothing.
void direct_upload(const SDL_Rect* rects, int n);
// Before the frames write the columns x0..x1-1, rows y0..y1-1 of the
// surface: where the X server may still read some of them for an upload
// from shared memory, waits until it has.
void direct_before_write(int x0, int y0, int x1, int y1);
// Waits until the X server has done every upload straight into the window
// (for measurements: the next frame then draws while the server is idle).
void direct_sync();
// For tests: whether the uploads read shared memory, and how many times a
// frame waited for the server before drawing, since the program started.
bool direct_shared();
unsigned long direct_waits();
// The X server lost the window's contents: writes the whole window again.
void window_exposed();

}  // namespace genv::detail
