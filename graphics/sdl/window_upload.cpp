// The window upload where the system offers no way past SDL: every frame
// goes through SDL_UpdateRects, which on Windows copies the rectangles into
// the window at once (GDI's SetDIBitsToDevice), so a frame is on screen
// when refresh returns.
#include "platform.hpp"

namespace genv::detail {

void prefer_plain_renderer() {}
SDL_Surface* direct_open(SDL_Surface*) { return nullptr; }
void direct_close() {}
bool direct_active() { return false; }
void direct_upload(const SDL_Rect*, int) {}
void direct_before_write(int, int, int, int) {}
void direct_sync() {}
bool direct_shared() { return false; }
unsigned long direct_waits() { return 0; }
// SDL answers WM_PAINT from its own surface, the one the frames are drawn on.
void window_exposed() {}

}  // namespace genv::detail
