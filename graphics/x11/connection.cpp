// The wait's side of the X connection: which drivers show a window, whether
// a pump is due before the sleep, and the sleep itself, in poll() on the X
// connection and the wake pipe.
#include <SDL.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "frame.hpp"
#include "platform.hpp"
#include "posix/wake_pipe.hpp"
#include "x11.hpp"

// The wait sleeps on the X connection that SDL_GetWMInfo hands out. Without
// the X11 headers SDL's configuration declares a smaller SDL_SysWMinfo than
// the library fills in, so the build requires them.
#if !defined(SDL_VIDEO_DRIVER_X11)
#error "SDL's configuration lacks the X11 video driver: install the X11 headers (libx11-dev)"
#endif

namespace genv::detail {

// SDL 1.2.15 has no Wayland driver and fails at once. SDL2 tries a
// compositor only where one is named: without XDG_RUNTIME_DIR the attempt
// prints a line.
std::vector<std::string> window_drivers() {
    std::vector<std::string> drivers{"x11"};
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland) drivers.push_back("wayland");
    return drivers;
}

namespace {

// The display found at the wait's first look; null when the driver has
// none to wait on (the dummy driver, or no window yet).
Display* display = nullptr;

bool dummy_driver() {
    char name[32];
    return SDL_VideoDriverName(name, sizeof name) && std::strcmp(name, "dummy") == 0;
}

// A pump reads whatever the X connection holds, and events that Xlib read
// during other calls (an upload, a pointer warp, a video mode set: any call
// that waits for the server's reply) sit in Xlib's queue, where poll() does
// not see them. So the wait pumps before it sleeps, unless nothing can have
// talked to the server since the last pump: the display is the same, Xlib
// has sent no request since (its request count, which also shows calls
// that still sit in its output buffer), its queue is empty, and the window
// uploaded nothing (an upload may take a path beside Xlib's counts). All of
// these are fields read from memory, no call into Xlib or SDL.
struct pump_mark {
    Display* display = nullptr;
    unsigned long next_request = 0;
    unsigned long uploads = 0;
};
pump_mark last_pump;

}  // namespace

void find_connection() {
    Display* d = nullptr;
    display = sdl_x11_window(&d, nullptr) ? d : nullptr;
}

void mark_pump() {
    last_pump.display = display;
    last_pump.next_request = display ? NextRequest(display) : 0;
    last_pump.uploads = uploads_through_sdl();
}

bool quiet_since_pump() {
    Display* d = display;
    return d && d == last_pump.display && NextRequest(d) == last_pump.next_request && QLength(d) == 0 &&
           uploads_through_sdl() == last_pump.uploads;
}

void forget_pump() { last_pump = pump_mark{}; }

void note_own_requests(Display* d, unsigned long before) {
    if (d && d == last_pump.display && last_pump.next_request == before) last_pump.next_request = NextRequest(d);
}

bool sleep_sees_input() { return wake_fd() >= 0 && (display || dummy_driver()); }

void sleep_until_input(int timeout_ms) {
    const int fd = display ? ConnectionNumber(display) : -1;
    const int wake = wake_fd();
    pollfd fds[2];
    nfds_t n = 0;
    if (wake >= 0) fds[n++] = {wake, POLLIN, 0};
    if (fd >= 0) fds[n++] = {fd, POLLIN, 0};
    if (::poll(fds, n, timeout_ms) < 0 && errno != EINTR) ::poll(nullptr, 0, 10);
    if (wake >= 0 && (fds[0].revents & POLLIN)) drain_wake_pipe();
}

}  // namespace genv::detail
