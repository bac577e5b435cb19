/*
 * Opens one X connection in the constructor and sends every later request over it; when that
 * failed, d_ stays null and each query returns false. Window ids arrive as text and are parsed
 * before use. Errors reach a process-wide handler that leaves the code in last_error, which place
 * and read clear before their request and quote in their reason. read unpacks the server's pixels
 * into three bytes each, red, green, blue, row by row.
 */
#include "window_reader.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace e2e {

namespace {

// Xlib's default handler ends the process on the first error; a window that
// went away must only fail the read.
int last_error = 0;
int note_error(Display*, XErrorEvent* e) {
    last_error = e->error_code;
    return 0;
}

// Base 0 takes decimal and 0x forms alike: "0x1a" and "26" both give 26. Trailing characters and
// zero, which is no window, are refused.
bool window_id(const std::string& s, Window* out) {
    char* end = nullptr;
    const unsigned long id = std::strtoul(s.c_str(), &end, 0);
    if (s.empty() || *end != '\0' || id == 0) return false;
    *out = static_cast<Window>(id);
    return true;
}

// A channel of a pixel under its mask, scaled to 0..255.
unsigned channel(unsigned long pixel, unsigned long mask) {
    // Without this a zero mask would keep the loop below from ever finding a set bit.
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const unsigned long top = mask >> shift;
    // With mask 0xf800 the shift is 11 and top is 31, so a field of 16 becomes 16 * 255 / 31 =
    // 131, and a full 31 becomes 255.
    return static_cast<unsigned>(((pixel & mask) >> shift) * 255 / top);
}

}  // namespace

window_reader::window_reader(const std::string& display) : display_(display) {
    d_ = XOpenDisplay(display.c_str());
    if (d_) XSetErrorHandler(note_error);
}

window_reader::~window_reader() {
    if (d_) XCloseDisplay(d_);
}

bool window_reader::ok(std::string* why) const {
    if (d_) return true;
    if (why) *why = "XOpenDisplay(" + display_ + ") failed";
    return false;
}

bool window_reader::place(const std::string& window, rect_on_screen* out, std::string* why) {
    Window w;
    if (!d_ || !window_id(window, &w)) {
        if (why) *why = "no display, or no window id in \"" + window + "\"";
        return false;
    }
    XWindowAttributes a;
    last_error = 0;
    if (!XGetWindowAttributes(d_, w, &a) || last_error) {
        if (why) *why = "window " + window + " is gone (X error " + std::to_string(last_error) + ")";
        return false;
    }
    // A mapped window with an unmapped ancestor is not viewable either.
    if (a.map_state != IsViewable) {
        if (why) *why = "window " + window + " is not shown";
        return false;
    }
    Window child;
    int x = 0, y = 0;
    // The attributes give x and y relative to the parent, which may be a window manager's frame,
    // so the window's origin is translated to the root instead.
    XTranslateCoordinates(d_, w, a.root, 0, 0, &x, &y, &child);
    *out = {x, y, a.width, a.height};
    return true;
}

bool window_reader::pointer(int* x, int* y) {
    if (!d_) return false;
    Window root, child;
    int wx, wy;
    unsigned mask;
    return XQueryPointer(d_, DefaultRootWindow(d_), &root, &child, x, y, &wx, &wy, &mask);
}

bool window_reader::cover(const rect_on_screen& r, int ms) {
    if (!d_) return false;
    XSetWindowAttributes a;
    // Keeps a window manager from moving, framing or resizing the cover.
    a.override_redirect = True;
    a.background_pixel = WhitePixel(d_, DefaultScreen(d_));
    const Window w = XCreateWindow(d_, DefaultRootWindow(d_), r.x, r.y, static_cast<unsigned>(r.width),
                                   static_cast<unsigned>(r.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                   CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(d_, w);
    // Xlib buffers requests: without this the map could still be unsent during the sleep.
    XSync(d_, False);
    sleep_ms(ms);
    XDestroyWindow(d_, w);
    XSync(d_, False);
    return true;
}

bool window_reader::read(const std::string& window, const rect_on_screen& part, image* out, std::string* why) {
    Window w;
    if (!d_ || !window_id(window, &w)) {
        if (why) *why = "no display, or no window id in \"" + window + "\"";
        return false;
    }
    last_error = 0;
    // A part reaching outside the window fails as a whole with BadMatch; it is not clipped.
    XImage* img = XGetImage(d_, w, part.x, part.y, static_cast<unsigned>(part.width),
                            static_cast<unsigned>(part.height), AllPlanes, ZPixmap);
    if (!img) {
        if (why) *why = "XGetImage of window " + window + " gave no image (X error " + std::to_string(last_error) + ")";
        return false;
    }
    out->width = part.width;
    out->height = part.height;
    out->rgb.resize(3 * static_cast<std::size_t>(part.width) * part.height);
    unsigned char* p = out->rgb.data();
    for (int y = 0; y < part.height; ++y) {
        for (int x = 0; x < part.width; ++x) {
            const unsigned long px = XGetPixel(img, x, y);
            *p++ = static_cast<unsigned char>(channel(px, img->red_mask));
            *p++ = static_cast<unsigned char>(channel(px, img->green_mask));
            *p++ = static_cast<unsigned char>(channel(px, img->blue_mask));
        }
    }
    XDestroyImage(img);
    return true;
}

}  // namespace e2e
