// The input side: a wait that sleeps in the kernel until input arrives, the
// periodic timer, and the translation of SDL's records into events.
#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "graphics.hpp"
#include "keys.hpp"
#include "wait.hpp"

namespace genv {

const event nullev = {0, 0, 0, 0, 0, 0};

namespace {

// Waking. SDL 1.2's own wait looks at its queue every 10 ms. With a
// window system that has a connection to wait on, the wait sleeps in poll()
// on that connection and on a pipe that the timer thread writes to after it
// pushes an event; a signal (SDL turns SIGTERM into a quit) interrupts the
// poll as well.
int wake_pipe[2] = {-1, -1};

void wake() {
    if (wake_pipe[1] < 0) return;
    const char b = 0;
    [[maybe_unused]] const ssize_t n = ::write(wake_pipe[1], &b, 1);  // a full pipe is awake already
}

void drain_wake_pipe() {
    char buf[64];
    while (::read(wake_pipe[0], buf, sizeof buf) > 0) {
    }
}

// The window system's connection, or -1 when the driver has none to wait on
// (the dummy driver, or no window system at all).
int display_fd() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1) return -1;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11 && info.info.x11.display) return ConnectionNumber(info.info.x11.display);
#endif
    return -1;
}

// Takes the next SDL event, sleeping until there is one; false when waiting failed.
bool next_sdl_event(SDL_Event& se) {
    for (;;) {
        // What SDL has queued is older than anything still with the window
        // system, so the window system is read only once the queue is empty.
        int got = SDL_PeepEvents(&se, 1, SDL_GETEVENT, SDL_ALLEVENTS);
        if (got == 0) {
            SDL_PumpEvents();
            got = SDL_PeepEvents(&se, 1, SDL_GETEVENT, SDL_ALLEVENTS);
        }
        if (got < 0) return false;
        if (got == 1) return true;
        const int fd = display_fd();
        if (fd < 0 || wake_pipe[0] < 0) return SDL_WaitEvent(&se) != 0;
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) return SDL_WaitEvent(&se) != 0;
        if (fds[1].revents & POLLIN) drain_wake_pipe();
    }
}

// The periodic timer: a thread that sleeps on a condition variable until the
// next period is due or it is stopped, and pushes one SDL_USEREVENT whose
// code is SDL_GetTicks() each period.
struct periodic_timer {
    std::mutex m;
    std::condition_variable cv;
    bool stop = false;
    std::thread thread;

    void run(std::chrono::milliseconds period) {
        using clock = std::chrono::steady_clock;
        auto due = clock::now() + period;
        std::unique_lock<std::mutex> lock(m);
        for (;;) {
            if (cv.wait_until(lock, due, [this] { return stop; })) return;
            SDL_Event e;
            e.type = SDL_USEREVENT;
            e.user.code = static_cast<int>(SDL_GetTicks());
            e.user.data1 = nullptr;
            e.user.data2 = nullptr;
            SDL_PushEvent(&e);
            wake();
            due += period;
            const auto now = clock::now();
            if (due < now) due = now + period;
        }
    }
};

// Never destroyed: a joinable thread must not meet a destructor at exit, and
// the screen's shut-down stops it first.
periodic_timer& timer_state() {
    static periodic_timer* t = new periodic_timer;
    return *t;
}

}  // namespace

void detail::stop_timer() {
    periodic_timer& t = timer_state();
    if (!t.thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(t.m);
        t.stop = true;
    }
    t.cv.notify_all();
    t.thread.join();
}

// Without the pipe the wait falls back to SDL's own.
grinput::grinput() {
    if (::pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) wake_pipe[0] = wake_pipe[1] = -1;
}

grinput& grinput::wait_event(event& ev) {
    ev = nullev;
    if (quit) return *this;
    SDL_Event se;
    for (;;) {
        if (!next_sdl_event(se)) {
            quit = true;
            return *this;
        }
        switch (se.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                ev.type = ev_key;
                ev.keycode = detail::key_code(se.key);
                if (ev.keycode == 0) continue;
                return *this;
            case SDL_MOUSEMOTION:
                ev.type = ev_mouse;
                ev.pos_x = se.motion.x;
                ev.pos_y = se.motion.y;
                return *this;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                ev.type = ev_mouse;
                ev.button = se.button.state == SDL_PRESSED ? se.button.button : -se.button.button;
                ev.pos_x = se.button.x;
                ev.pos_y = se.button.y;
                return *this;
            case SDL_QUIT:
                quit = true;
                return *this;
            case SDL_USEREVENT:
                ev.type = ev_timer;
                ev.time = se.user.code;
                return *this;
            default:
                continue;
        }
    }
}

void grinput::timer(int wait) {
    detail::stop_timer();
    if (wait <= 0) return;
    periodic_timer& t = timer_state();
    t.stop = false;
    t.thread = std::thread([&t, wait] { t.run(std::chrono::milliseconds(wait)); });
}

grinput& operator>>(grinput& inp, event& ev) { return inp.wait_event(ev); }

}  // namespace genv
