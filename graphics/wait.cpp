// The input side: a queue of our own that SDL's events go into as they are
// pumped, a wait that sleeps in the kernel until input arrives, quit
// signals that end the wait whenever they come, the periodic timer, and the
// translation of SDL's records into events.
#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "clipboard.hpp"
#include "frame.hpp"
#include "graphics.hpp"
#include "keys.hpp"
#include "wait.hpp"
#include "x11_window.hpp"

// The wait sleeps on the X connection that SDL_GetWMInfo hands out. Without
// the X11 headers SDL's configuration declares a smaller SDL_SysWMinfo than
// the library fills in, so the build requires them.
#if !defined(SDL_VIDEO_DRIVER_X11)
#error "SDL's configuration lacks the X11 video driver: install the X11 headers (libx11-dev)"
#endif

namespace genv {

const event nullev = {0, 0, 0, 0, 0, 0};

void (*detail::before_sleep)(int timeout_ms) = nullptr;

namespace {

// ---- Waking ---------------------------------------------------------------
//
// The wait sleeps in poll() on the window system's connection and on a pipe.
// Whatever must end the sleep writes a byte into the pipe: the timer thread
// after it pushes its event, any thread that pushed an event (through
// grinput::wake), and the quit-signal handler below. A byte written before
// the wait reaches poll() keeps the pipe readable, so no wake-up is lost
// between the wait's last look at the queues and poll().
int wake_pipe[2] = {-1, -1};

void wake_up() {
    if (wake_pipe[1] < 0) return;
    const char b = 0;
    [[maybe_unused]] const ssize_t n = ::write(wake_pipe[1], &b, 1);  // a full pipe is awake already
}

void drain_wake_pipe() {
    char buf[64];
    while (::read(wake_pipe[0], buf, sizeof buf) > 0) {
    }
}

// ---- The queue ------------------------------------------------------------
//
// SDL 1.2 keeps at most 128 events and drops what does not fit, so a fast
// burst from the window system loses input. The event filter takes every
// event that SDL reads from the window system during our pump into this
// ring instead, in order. Only the waiting thread touches the slots and
// head; a quit signal's handler, on any thread, reads tail alone.
//
// The ring grows by doubling while a backlog outgrows it. Once a burst has
// been read and the wait finds nothing more, a ring that grew past
// warm_slots goes back to its starting size, so a burst of a million
// events does not keep its memory for the rest of the program; one that
// stayed within warm_slots (some hundred kilobytes) keeps its room, so
// that bursts of a few thousand events allocate only the first time.
// Shrinking moves no event and leaves head and tail as they are: the
// positions a quit was noted at stay valid.
constexpr std::size_t ring_start_slots = 1024;
constexpr std::size_t warm_slots = 16384;

struct event_ring {
    std::vector<SDL_Event> slots = std::vector<SDL_Event>(ring_start_slots);
    std::uint64_t head = 0;              // next to take
    std::atomic<std::uint64_t> tail{0};  // next to fill; read by the quit note
    void push(const SDL_Event& e) {
        const std::uint64_t t = tail.load(std::memory_order_relaxed);
        if (t - head == slots.size()) grow();
        slots[t & (slots.size() - 1)] = e;
        tail.store(t + 1, std::memory_order_release);
    }
    bool pop(SDL_Event& e) {
        if (head == tail.load(std::memory_order_acquire)) return false;
        e = slots[head & (slots.size() - 1)];
        ++head;
        return true;
    }
    void grow() {
        std::vector<SDL_Event> bigger(slots.size() * 2);
        const std::uint64_t t = tail.load(std::memory_order_relaxed);
        for (std::uint64_t i = head; i != t; ++i) bigger[i & (bigger.size() - 1)] = slots[i & (slots.size() - 1)];
        slots.swap(bigger);
    }
    void settle() {
        if (slots.size() <= warm_slots || head != tail.load(std::memory_order_relaxed)) return;
        try {
            std::vector<SDL_Event>(ring_start_slots).swap(slots);
        } catch (const std::bad_alloc&) {
            // no room for the small one: the big one stays
        }
    }
};

// Never destroyed: SDL may call the filter until it stops, after static destructors ran.
event_ring& ring() {
    static event_ring* r = new event_ring;
    return *r;
}

// Quit. A quit can come from a signal handler on any thread, also one that
// interrupted the waiting thread in the middle of the ring's push, so it is
// kept without a lock: quit_at is the number of events that come before it
// (the events pushed so far), and input ends once the wait has taken that
// many. A quit signal ends input at once, ahead of whatever is queued.
constexpr std::uint64_t no_quit = ~std::uint64_t{0};
std::atomic<std::uint64_t> quit_at{no_quit};
std::atomic<bool> quit_signalled{false};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the quit notes are written from signal handlers");

void note_quit() {
    const std::uint64_t pos = ring().tail.load(std::memory_order_acquire);
    std::uint64_t cur = quit_at.load();
    while (pos < cur && !quit_at.compare_exchange_weak(cur, pos)) {
    }
    wake_up();
}

bool quit_due() {
    return quit_signalled.load(std::memory_order_relaxed) || ring().head >= quit_at.load(std::memory_order_relaxed);
}

// The filter. During the wait's own SDL_PumpEvents on the waiting thread,
// every event goes into the ring. Any other time (SDL_WarpMouse, a video
// mode set, a push from another thread where SDL filters pushes) SDL keeps
// the event in its own queue, in order with the events pushed there, and
// the wait moves them over before it pumps. A filter that was installed
// before ours still decides first.
std::atomic<bool> pumping{false};
std::atomic<pthread_t> pump_thread;
SDL_EventFilter earlier_filter = nullptr;

int SDLCALL take_event(const SDL_Event* e) {
    if (earlier_filter && !earlier_filter(e)) return 0;
    // A window system's message lives only while the filter runs: the clipboard reads it now.
    if (e->type == SDL_SYSWMEVENT) {
        if (e->syswm.msg) detail::clipboard_message(*e->syswm.msg);
        return 0;
    }
    if (e->type == SDL_QUIT) {
        note_quit();
        return 0;
    }
    if (!pumping.load(std::memory_order_relaxed) || !pthread_equal(pthread_self(), pump_thread.load())) return 1;
    try {
        ring().push(*e);
    } catch (const std::bad_alloc&) {
        return 1;  // no room to grow: SDL's own queue takes it, as far as it can
    }
    return 0;
}

// Moves what SDL holds in its queue (pushed events, and events SDL made
// outside the pump) into the ring; false when SDL's queue is not running.
bool take_sdl_queue() {
    SDL_Event batch[32];
    for (;;) {
        const int n = SDL_PeepEvents(batch, 32, SDL_GETEVENT, SDL_ALLEVENTS);
        if (n < 0) return false;
        for (int i = 0; i < n; ++i) {
            if (batch[i].type == SDL_QUIT) {
                note_quit();
                return true;  // nothing after it is handed out
            }
            ring().push(batch[i]);
        }
        if (n < 32) return true;
    }
}

void pump() {
    pump_thread.store(pthread_self());
    pumping.store(true, std::memory_order_relaxed);
    SDL_PumpEvents();
    pumping.store(false, std::memory_order_relaxed);
}

// ---- Quit signals -----------------------------------------------------------
//
// SDL turns SIGINT and SIGTERM into a quit with a handler of its own, but
// that handler cannot wake a wait that sleeps in poll() (under SDL 1.2.15 it
// queues SDL_QUIT, under SDL2 it only marks a quit for the next pump). Our
// handler goes in front of it: it notes the quit, writes the wake pipe and
// then calls SDL's. It is installed only where a handler is there to chain
// to; a signal left at its default still ends the process.
constexpr int quit_signals[] = {SIGINT, SIGTERM};
struct sigaction chained[2];
struct sigaction ours;
bool signals_taken = false;

int signal_index(int sig) { return sig == SIGINT ? 0 : 1; }

void on_quit_signal(int sig, siginfo_t* info, void* context) {
    const int saved_errno = errno;
    quit_signalled.store(true);
    wake_up();
    const struct sigaction& next = chained[signal_index(sig)];
    if (next.sa_flags & SA_SIGINFO) {
        if (next.sa_sigaction) next.sa_sigaction(sig, info, context);
    } else if (next.sa_handler != SIG_DFL && next.sa_handler != SIG_IGN) {
        next.sa_handler(sig);
    }
    // SDL's handler puts itself back with signal(); ours goes in front again.
    ::sigaction(sig, &ours, nullptr);
    errno = saved_errno;
}

bool is_handler(const struct sigaction& sa) {
    if (sa.sa_flags & SA_SIGINFO) return sa.sa_sigaction != nullptr;
    return sa.sa_handler != SIG_DFL && sa.sa_handler != SIG_IGN;
}

void take_quit_signals() {
    if (signals_taken) return;
    signals_taken = true;
    std::memset(&ours, 0, sizeof ours);
    ours.sa_sigaction = on_quit_signal;
    ours.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&ours.sa_mask);
    for (const int s : quit_signals) sigaddset(&ours.sa_mask, s);
    for (const int s : quit_signals) {
        struct sigaction prev;
        if (::sigaction(s, nullptr, &prev) != 0) continue;
        if ((prev.sa_flags & SA_SIGINFO) && prev.sa_sigaction == on_quit_signal) continue;
        if (!is_handler(prev)) continue;
        chained[signal_index(s)] = prev;
        ::sigaction(s, &ours, nullptr);
    }
}

void give_back_quit_signals() {
    if (!signals_taken) return;
    signals_taken = false;
    for (const int s : quit_signals) {
        struct sigaction now;
        if (::sigaction(s, nullptr, &now) != 0) continue;
        if ((now.sa_flags & SA_SIGINFO) && now.sa_sigaction == on_quit_signal)
            ::sigaction(s, &chained[signal_index(s)], nullptr);
    }
}

// Puts the filter and the signal handlers in place once SDL's video runs,
// and again after SDL restarted (which forgets the filter). Events that SDL
// holds move to the ring first: setting a filter makes SDL throw away
// what its queue holds, and what its flush pumps goes into the ring.
void arm() {
    if (SDL_GetEventFilter() == take_event) return;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    take_sdl_queue();
    earlier_filter = SDL_GetEventFilter();
    pump_thread.store(pthread_self());
    pumping.store(true, std::memory_order_relaxed);
    SDL_SetEventFilter(take_event);
    pumping.store(false, std::memory_order_relaxed);
    take_quit_signals();
}

// ---- SDL's timed chores -------------------------------------------------------
//
// SDL 1.2's X11 driver does some work only while its event pump runs, and
// the wait pumps only when it wakes. Two such chores:
// - The screen saver: SDL 1.2 holds it off by resetting it every few
//   seconds from the pump, and SDL2 suspends it outright. A form lets it
//   run, which is what its users expect: SDL starts with
//   SDL_VIDEO_ALLOW_SCREENSAVER=1 (unless the program set it; the variable
//   is there for SDL's start only), so neither SDL touches it, and the wait
//   does not wake for it. Real input still
//   resets it in the X server, as for any program.
// - Full screen: after the window loses or gains the focus, SDL switches
//   the video mode a moment later, from the pump. So after a focus change
//   of a full-screen window the wait pumps every few milliseconds for a
//   while, and the switch happens on time without any input.
// A window that is not full screen never needs a timed wake-up: idle, the
// wait sleeps until input comes.
constexpr Uint32 chore_period_ms = 25;
constexpr Uint32 chore_span_ms = 3000;
Uint32 chores_until = 0;
bool chores_due = false;

void note_focus_change(const SDL_ActiveEvent& a) {
    const SDL_Surface* screen = SDL_GetVideoSurface();
    if (!screen || !(screen->flags & SDL_FULLSCREEN)) return;
    if (!(a.state & (SDL_APPINPUTFOCUS | SDL_APPACTIVE))) return;
    chores_until = SDL_GetTicks() + chore_span_ms;
    chores_due = true;
}

// ---- Key repeat -----------------------------------------------------------------
//
// A held key repeats from the wait itself, not from SDL: SDL's repeat runs
// only inside its pump, which a sleeping wait never calls, and over SDL2 it
// would make records that SDL2 never saw. The wait sleeps no longer than
// the next repeat is due, and only while a key repeats.
detail::key_repeat held_key;
int last_modifiers = 0;

bool repeat_due() { return held_key.due_in(SDL_GetTicks()) == 0; }

// ---- Sleeping -------------------------------------------------------------------

// The window system's display, or null when the driver has none to wait on
// (the dummy driver, or no window yet).
Display* x_display() {
    Display* d = nullptr;
    return detail::sdl_x11_window(&d, nullptr) ? d : nullptr;
}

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

void mark_pump(Display* d) {
    last_pump.display = d;
    last_pump.next_request = d ? NextRequest(d) : 0;
    last_pump.uploads = detail::uploads_through_sdl();
}

// SDL over SDL2 presents an upload of part of the window only once a frame
// period (1000 / the display's refresh rate, or 15 ms) has passed since its
// last present, and then only from a later pump or upload. While such a
// present may still be pending, the wait wakes every late_present_step_ms
// to pump, for late_present_span_ms after the upload: enough for displays
// down to 20 Hz. Then it sleeps until input comes again.
constexpr Uint32 late_present_step_ms = 17;
constexpr Uint32 late_present_span_ms = 52;
Uint32 late_present_until = 0;
bool late_present_due = false;

bool quiet_since_pump(Display* d) {
    return d && d == last_pump.display && NextRequest(d) == last_pump.next_request && QLength(d) == 0 &&
           detail::uploads_through_sdl() == last_pump.uploads;
}

// Sleeps until the window system has input, the pipe is written, a signal
// comes or a chore is due. With a driver that has no connection to wait on
// (other than the dummy, which gets input only through SDL's queue), and
// without the pipe, it looks again every 10 ms, as SDL's own wait does.
void sleep_until_input(Display* d) {
    const int fd = d ? ConnectionNumber(d) : -1;
    int timeout = -1;
    if (wake_pipe[0] < 0 || (fd < 0 && !dummy_driver())) timeout = 10;
    if (late_present_due) {
        if (static_cast<Sint32>(late_present_until - SDL_GetTicks()) > 0) {
            if (timeout < 0 || static_cast<Uint32>(timeout) > late_present_step_ms) timeout = late_present_step_ms;
        } else {
            late_present_due = false;
        }
    }
    if (chores_due) {
        const Uint32 now = SDL_GetTicks();
        if (static_cast<Sint32>(chores_until - now) > 0) {
            if (timeout < 0 || static_cast<Uint32>(timeout) > chore_period_ms) timeout = chore_period_ms;
        } else {
            chores_due = false;
        }
    }
    if (const int r = held_key.due_in(SDL_GetTicks()); r >= 0 && (timeout < 0 || r < timeout)) timeout = r;
    pollfd fds[2];
    nfds_t n = 0;
    if (wake_pipe[0] >= 0) fds[n++] = {wake_pipe[0], POLLIN, 0};
    if (fd >= 0) fds[n++] = {fd, POLLIN, 0};
    if (detail::before_sleep) detail::before_sleep(timeout);
    if (::poll(fds, n, timeout) < 0 && errno != EINTR) ::poll(nullptr, 0, 10);
    if (wake_pipe[0] >= 0 && (fds[0].revents & POLLIN)) drain_wake_pipe();
}

enum class taken { event, repeat, none, quit };

// The next SDL event: from the ring, or after one look at SDL's queue and
// one pump, or, when block is set, after a sleep. Each wake-up pumps once;
// before the first sleep of a wait the pump is left out when nothing can
// have talked to the window system since the last one. Finding nothing
// after a look, the burst is over: the ring settles. A key repeat comes
// only then, after every event that was there before it was due.
taken next_sdl_event(SDL_Event& se, bool block) {
    bool looked = false, woke = false;
    Display* d = nullptr;
    for (;;) {
        if (quit_due()) return taken::quit;
        if (ring().pop(se)) return taken::event;
        if (!looked) {
            // What SDL has queued is older than anything still with the window system.
            if (!take_sdl_queue()) return taken::quit;
            if (!woke) d = x_display();  // a sleep changes no display
            if (woke || !block || !quiet_since_pump(d)) {
                pump();
                mark_pump(d);
                if (!take_sdl_queue()) return taken::quit;
            }
            looked = true;
            continue;
        }
        ring().settle();
        if (repeat_due()) return taken::repeat;
        if (!block) return taken::none;
        sleep_until_input(d);
        looked = false;
        woke = true;
    }
}

// ---- The periodic timer -------------------------------------------------------------
//
// A thread that sleeps on a condition variable until the next period is due
// or it is stopped, and pushes one SDL_USEREVENT whose code is SDL_GetTicks()
// each period into SDL's queue, where it keeps its order with the events
// pushed there, and wakes the wait. The thread blocks the asynchronous
// signals, so they go to the program's own threads.
struct periodic_timer {
    std::mutex m;
    std::condition_variable cv;
    bool stop = false;
    std::thread thread;

    void run(std::chrono::milliseconds period) {
        pthread_setname_np(pthread_self(), "genv timer");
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
            wake_up();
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

// Every signal but those that report a fault of the thread itself.
sigset_t helper_thread_mask() {
    sigset_t set;
    sigfillset(&set);
    for (const int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) sigdelset(&set, s);
    return set;
}

void stop_timer_thread() {
    periodic_timer& t = timer_state();
    if (!t.thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(t.m);
        t.stop = true;
    }
    t.cv.notify_all();
    t.thread.join();
}

}  // namespace

std::size_t detail::event_ring_capacity() { return ring().slots.size(); }

void detail::note_own_requests(Display* d, unsigned long before) {
    if (d && d == last_pump.display && last_pump.next_request == before) last_pump.next_request = NextRequest(d);
}

void detail::note_late_present() {
    late_present_until = SDL_GetTicks() + late_present_span_ms;
    late_present_due = true;
}

void detail::stop_timer() {
    give_back_quit_signals();
    stop_timer_thread();
}

// Built when SDL has started. Without the pipe the wait looks at its
// sources every 10 ms. A new start forgets the queue and the quit of the last.
grinput::grinput() {
    if (wake_pipe[0] < 0 && ::pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    event_ring& r = ring();
    r.head = r.tail.load();
    quit_at.store(no_quit);
    quit_signalled.store(false);
    last_pump = pump_mark{};
    held_key.stop();
    last_modifiers = 0;
    arm();
}

grinput& grinput::wait_event(event& ev) {
    next_event(ev, true);
    return *this;
}

bool grinput::poll_event(event& ev) { return next_event(ev, false); }

void grinput::wake() { wake_up(); }

bool grinput::next_event(event& ev, bool block) {
    ev = nullev;
    if (quit) return false;
    arm();
    SDL_Event se;
    for (;;) {
        switch (next_sdl_event(se, block)) {
            case taken::event:
                break;
            case taken::repeat:
                ev = nullev;
                ev.type = ev_key;
                ev.keycode = held_key.take(SDL_GetTicks(), &last_modifiers);
                return true;
            case taken::none:
                ev = nullev;
                return false;
            case taken::quit:
                quit = true;
                ev = nullev;
                return false;
        }
        switch (se.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                detail::key_translator& t = detail::linked_translator();
                ev.type = ev_key;
                ev.keycode = t.code(se.key);
                held_key.record(t, se.type == SDL_KEYDOWN, ev.keycode, SDL_GetTicks());
                if (ev.keycode == 0) continue;
                last_modifiers = t.modifiers();
                return true;
            }
            case SDL_MOUSEMOTION:
                ev.type = ev_mouse;
                ev.pos_x = se.motion.x;
                ev.pos_y = se.motion.y;
                return true;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                ev.type = ev_mouse;
                ev.button = se.button.state == SDL_PRESSED ? se.button.button : -se.button.button;
                ev.pos_x = se.button.x;
                ev.pos_y = se.button.y;
                return true;
            case SDL_USEREVENT:
                ev.type = ev_timer;
                ev.time = se.user.code;
                return true;
            case SDL_ACTIVEEVENT:
                if (!se.active.gain && (se.active.state & (SDL_APPINPUTFOCUS | SDL_APPACTIVE))) held_key.stop();
                note_focus_change(se.active);
                continue;
            case SDL_VIDEOEXPOSE:
                detail::window_exposed();
                continue;
            default:
                continue;
        }
    }
}

void grinput::timer(int wait) {
    stop_timer_thread();
    arm();
    if (wait <= 0) return;
    periodic_timer& t = timer_state();
    t.stop = false;
    const sigset_t blocked = helper_thread_mask();
    sigset_t old;
    pthread_sigmask(SIG_BLOCK, &blocked, &old);
    t.thread = std::thread([&t, wait] { t.run(std::chrono::milliseconds(wait)); });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void grinput::key_repeat(int delay_ms, int interval_ms) { held_key.set(delay_ms, interval_ms); }

int grinput::modifiers() const { return last_modifiers; }

grinput& operator>>(grinput& inp, event& ev) { return inp.wait_event(ev); }

}  // namespace genv
