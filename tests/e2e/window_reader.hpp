// What the X server shows in a window, read with XGetImage over a
// connection of the test's own: no tool in between, and cheap enough to
// read a window every few milliseconds. Reading sends the window no event.
#pragma once

#include <string>

#include "x11session.hpp"

// Xlib's display, declared as Xlib declares it, without its macros.
typedef struct _XDisplay Display;

namespace e2e {

struct rect_on_screen {
    int x = 0, y = 0, width = 0, height = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

class window_reader {
public:
    explicit window_reader(const std::string& display);
    window_reader(const window_reader&) = delete;
    window_reader& operator=(const window_reader&) = delete;
    ~window_reader();

    // False, with the reason, when the display could not be opened.
    bool ok(std::string* why) const;

    // The rectangle (x, y, width, height) of the window, in the window's own
    // coordinates; false, with the reason, when the server gave no image
    // (the window is gone or not shown).
    bool read(const std::string& window, const rect_on_screen& part, image* out, std::string* why);

    // Where the window lies on the screen; false when it is gone or not shown.
    bool place(const std::string& window, rect_on_screen* out, std::string* why);

    // The pointer's position on the screen.
    bool pointer(int* x, int* y);

    // Lays a white window of the test's own over the rectangle of the
    // screen for `ms` milliseconds, then takes it away: the window under it
    // loses what it showed there and is told to show it again.
    bool cover(const rect_on_screen& on_screen, int ms);

private:
    Display* d_ = nullptr;
    std::string display_;
};

}  // namespace e2e
