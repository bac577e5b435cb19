// The wait: polling without blocking, order across every source, the end of a wait that nothing can wake
// (no window, no timer), quit signals (a console's Ctrl+C on Windows) at the worst moment, pushes from other
// threads, the timer thread's signal mask, and the timed wake-ups a full-screen window needs.
//
// Scenarios that end input run in a process of their own (a death test
// that must exit with status 0); each has a watchdog, so a wait that never
// wakes fails the test instead of hanging it.
#include <SDL.h>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>

#include <dirent.h>
#endif
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "graphics.hpp"
#include "platform.hpp"
#include "support.hpp"
#include "wait.hpp"

using namespace genv;
using sdlev::button;
using sdlev::key;
using sdlev::motion;

namespace {

// Events compared and shown as the test kit does.
bool same(const event& a, const event& b) { return kit::same_event(a, b); }
std::string show(const event& e) { return kit::describe(e); }

bool blank(const event& e) { return same(e, nullev); }

event key_ev(int code) { return {code, 0, 0, 0, 0, ev_key}; }
event mouse_ev(int b, int x, int y) { return {0, x, y, b, 0, ev_mouse}; }
event timer_ev(int time) { return {0, 0, 0, 0, time, ev_timer}; }

bool push(SDL_Event e) { return SDL_PushEvent(&e) == 0; }

SDL_Event user(int code) {
    SDL_Event e{};
    e.user.type = SDL_USEREVENT;
    e.user.code = code;
    return e;
}

SDL_Event focus(bool gained) {
    SDL_Event e{};
    e.active.type = SDL_ACTIVEEVENT;
    e.active.gain = gained ? 1 : 0;
    e.active.state = SDL_APPINPUTFOCUS;
    return e;
}

SDL_Event quit_event() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    return e;
}

// The n-th motion of a long run, its number spread over x and y.
SDL_Event nth_motion(int n) { return motion(static_cast<Uint16>(n % 500), static_cast<Uint16>(n / 500), 0); }
event nth_motion_ev(int n) { return mouse_ev(0, n % 500, n / 500); }

using watchdog = support::Watchdog;

// Runs a scenario that ends input in a child process: "" means it held.
#define EXPECT_IN_OWN_PROCESS(scenario)                                       \
    EXPECT_EXIT(                                                              \
        {                                                                     \
            const std::string why = (scenario);                               \
            std::fprintf(stderr, "%s\n", why.empty() ? "held" : why.c_str()); \
            std::_Exit(why.empty() ? 0 : 1);                                  \
        },                                                                    \
        ::testing::ExitedWithCode(0), "held")

class Wait : public ::testing::Test {
protected:
    static void SetUpTestSuite() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    void SetUp() override {
        event ev;
        while (gin.poll_event(ev)) {
        }
    }
    void TearDown() override { detail::before_sleep = nullptr; }
};

TEST_F(Wait, PollEventNeverBlocksAndConsumesWhatGivesNoEvent) {
    event ev = {1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(gin.poll_event(ev)) << "nothing is queued";
    EXPECT_TRUE(blank(ev)) << "got " << show(ev);

    // a key without a code and an SDL event of another kind give nothing on the way to the motion
    ASSERT_TRUE(push(key(SDL_KEYDOWN, SDLK_UNKNOWN, 0)));
    ASSERT_TRUE(push(focus(true)));
    ASSERT_TRUE(push(motion(12, 34, 0)));
    ASSERT_TRUE(push(key(SDL_KEYUP, SDLK_UNKNOWN, 0)));
    ev = {1, 2, 3, 4, 5, 6};
    EXPECT_TRUE(gin.poll_event(ev));
    EXPECT_TRUE(same(ev, mouse_ev(0, 12, 34))) << "got " << show(ev);
    ev = {1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(gin.poll_event(ev)) << "the dropped key release is consumed, and nothing is left";
    EXPECT_TRUE(blank(ev)) << "got " << show(ev);
    EXPECT_TRUE(gin) << "input goes on";
}

// Pushed events, timer events and the motion SDL makes itself for a pointer
// warp all come out in the order they were made, through either call.
TEST_F(Wait, EveryKindKeepsItsOrderThroughWaitAndPoll) {
    ASSERT_TRUE(gout.open(100, 100, false));
    ASSERT_TRUE(push(key(SDL_KEYDOWN, SDLK_a, 'a')));
    ASSERT_TRUE(push(user(77)));
    gout.movemouse(7, 8);
    ASSERT_TRUE(push(button(SDL_MOUSEBUTTONDOWN, 1, 7, 8)));
    ASSERT_TRUE(push(key(SDL_KEYUP, SDLK_a, 0)));
    const event want[] = {key_ev('a'), timer_ev(77), mouse_ev(0, 7, 8), mouse_ev(1, 7, 8), key_ev(-'a')};
    for (std::size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        event ev;
        if (i % 2 == 0)
            gin >> ev;
        else
            ASSERT_TRUE(gin.poll_event(ev));
        EXPECT_TRUE(same(ev, want[i])) << "expected " << show(want[i]) << ", got " << show(ev);
    }
    event ev;
    EXPECT_FALSE(gin.poll_event(ev));
}

// A window close (SDL_QUIT) behind queued events is never lost: the events
// before it come out, then input ends and nothing after it comes.
TEST_F(Wait, QuitBehindQueuedEventsComesInOrder) {
    EXPECT_IN_OWN_PROCESS(([] {
        watchdog dog(60, "the end of input");
        const int pushed = 120;
        for (int i = 0; i < pushed; ++i)
            if (!push(nth_motion(i))) return "SDL refused push " + std::to_string(i);
        if (!push(quit_event()) || !push(key(SDL_KEYDOWN, SDLK_b, 'b'))) return std::string("SDL refused a push");
        int taken = 0;
        event ev;
        while (taken % 2 == 0 ? static_cast<bool>(gin >> ev) : gin.poll_event(ev)) {
            if (!same(ev, nth_motion_ev(taken))) return "event " + std::to_string(taken) + ": got " + show(ev);
            ++taken;
        }
        if (taken != pushed) return "input ended after " + std::to_string(taken) + " of " + std::to_string(pushed);
        if (gin) return std::string("input goes on");
        if (!blank(ev)) return "the last record is not blank: " + show(ev);
        if (gin.poll_event(ev) || !blank(ev)) return std::string("an event after the quit");
        return std::string();
    }()));
}

// With no window, no timer and no key repeating, nothing can end a sleep:
// a wait that finds nothing queued fails at once, as after the window's
// close, and a loop over it ends. What is queued comes out first, a timer
// or a repeating key is waited for, and the end holds only while nothing
// can come. Each scenario runs in a process that has no window.
std::string no_window_scenario(const std::function<std::string()>& body) {
    watchdog dog(20, "the wait's return with no window");
    if (SDL_GetVideoSurface()) return std::string("a window is open");
    return body();
}

// A wait that must fail at once: "" when it did.
std::string fails_at_once(const char* when) {
    const auto start = std::chrono::steady_clock::now();
    event ev = {1, 2, 3, 4, 5, 6};
    const bool got = static_cast<bool>(gin >> ev);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (got) return std::string(when) + ": gin still tests true, with " + show(ev);
    if (!blank(ev)) return std::string(when) + ": the record is not blank: " + show(ev);
    if (ms > 2000) return std::string(when) + ": the wait took " + std::to_string(ms) + " ms";
    return std::string();
}

// The next event from a wait that must give one: "" when it is `want`.
std::string gives(const event& want, const char* when) {
    event ev;
    if (!(gin >> ev)) return std::string(when) + ": the wait failed";
    if (!same(ev, want)) return std::string(when) + ": expected " + show(want) + ", got " + show(ev);
    return std::string();
}

TEST_F(Wait, WithNoWindowTheWaitEndsOnceNothingCanCome) {
    const struct {
        const char* what;
        std::function<std::string()> body;
    } rows[] = {
        {"nothing queued: the wait fails, again and again",
         [] {
             std::string why = fails_at_once("the first wait");
             if (why.empty()) why = fails_at_once("the second wait");
             event ev;
             if (why.empty() && gin.poll_event(ev)) why = "a poll found " + show(ev);
             return why;
         }},
        {"what is queued comes out first",
         [] {
             if (!push(key(SDL_KEYDOWN, SDLK_a, 'a')) || !push(motion(5, 6, 0)))
                 return std::string("SDL refused a push");
             std::string why = gives(key_ev('a'), "the key");
             if (why.empty()) why = gives(mouse_ev(0, 5, 6), "the motion");
             if (why.empty()) why = fails_at_once("after them");
             return why;
         }},
        {"a push from another thread before the wait comes out",
         [] {
             std::thread([] {
                 SDL_Event e = user(41);
                 SDL_PushEvent(&e);
                 gin.wake();
             }).join();
             std::string why = gives(timer_ev(41), "the pushed event");
             if (why.empty()) why = fails_at_once("after it");
             return why;
         }},
        {"the timer running: the wait waits for its ticks",
         [] {
             gin.timer(20);
             for (int i = 0; i < 3; ++i) {
                 event ev;
                 if (!(gin >> ev)) return "tick " + std::to_string(i) + ": the wait failed";
                 if (ev.type != ev_timer) return "tick " + std::to_string(i) + ": got " + show(ev);
             }
             gin.timer(0);
             // a tick may have come since the last one taken
             event ev;
             while (gin.poll_event(ev)) {
             }
             return fails_at_once("the timer stopped");
         }},
        {"a key repeating: the wait waits for the repeat",
         [] {
             gin.key_repeat(40, 20);
             if (!push(key(SDL_KEYDOWN, SDLK_a, 'a'))) return std::string("SDL refused a push");
             std::string why = gives(key_ev('a'), "the press");
             if (why.empty()) why = gives(key_ev('a'), "its repeat");
             if (!push(key(SDL_KEYUP, SDLK_a, 0))) return std::string("SDL refused a push");
             if (why.empty()) why = gives(key_ev(-'a'), "the release");
             if (why.empty()) why = fails_at_once("the key released");
             gin.key_repeat(0, 0);
             return why;
         }},
        {"a window opened afterwards brings input",
         [] {
             std::string why = fails_at_once("before the window");
             if (!why.empty()) return why;
             if (!gout.open(64, 64, false)) return std::string("no window");
             event ev;
             while (gin.poll_event(ev)) {  // the window's own events
             }
             if (!push(key(SDL_KEYDOWN, SDLK_b, 'b'))) return std::string("SDL refused a push");
             why = gives(key_ev('b'), "with the window");
             if (why.empty() && !gin) why = "gin tests false with the window open";
             return why;
         }},
        {"a close ends input for good, window or not",
         [] {
             if (!push(quit_event())) return std::string("SDL refused a push");
             std::string why = fails_at_once("the close");
             if (!gout.open(64, 64, false)) return std::string("no window");
             if (!push(key(SDL_KEYDOWN, SDLK_c, 'c'))) return std::string("SDL refused a push");
             if (why.empty()) why = fails_at_once("a window opened after the close");
             return why;
         }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_IN_OWN_PROCESS(no_window_scenario(r.body));
    }
}

// How many times the wait reached its sleep.
std::atomic<int> sleeps{0};

#ifndef _WIN32
// What SIGINT and SIGTERM do: raised at the worst moment, after the wait's
// last look at the queues and right before it sleeps, the signal still ends
// the wait, ahead of whatever is queued; also sent to the process while the
// timer thread runs.
//
// A signal sent to the process goes to any of its threads that does not
// block it, and is handled there whenever that thread runs: kill() may
// return before it was handled. With events queued, the wait that follows
// would then hand one out, rightly, since the signal had not come yet. So
// a handler of the test's own, put behind the environment's, tells a case
// when the signal has passed that one, and the case waits for it.
struct signal_case {
    const char* what;
    int sig;
    int queued;       // events queued when the signal comes
    bool to_process;  // kill() rather than raise()
    bool timer_runs;
};

signal_case current;

std::atomic<bool> signal_passed{false};
struct sigaction behind_ours;  // SDL's handler, which the test's own calls in turn

void note_signal(int sig) {
    signal_passed = true;
    if (behind_ours.sa_handler != SIG_DFL && behind_ours.sa_handler != SIG_IGN) behind_ours.sa_handler(sig);
}

// Puts note_signal between the environment's handler and SDL's.
bool note_signals_behind_ours(int sig) {
    detail::give_back_quit_signals();
    struct sigaction mine {};
    mine.sa_handler = note_signal;
    sigemptyset(&mine.sa_mask);
    const bool put = ::sigaction(sig, nullptr, &behind_ours) == 0 && !(behind_ours.sa_flags & SA_SIGINFO) &&
                     ::sigaction(sig, &mine, nullptr) == 0;
    detail::take_quit_signals();
    return put;
}

void signal_at_the_worst_moment(int) {
    if (sleeps++ > 0) return;
    if (current.to_process)
        ::kill(::getpid(), current.sig);
    else
        ::raise(current.sig);
}

std::string quit_signal_scenario(const signal_case& c) {
    struct sigaction sa;
    if (::sigaction(c.sig, nullptr, &sa) != 0 || sa.sa_handler == SIG_DFL || sa.sa_handler == SIG_IGN)
        return "no handler for the signal: SDL should have one in place";
    watchdog dog(20, "the end of input after the signal");
    current = c;
    if (c.timer_runs) gin.timer(60000);
    event ev;
    if (c.queued == 0) {
        detail::before_sleep = signal_at_the_worst_moment;
        gin >> ev;
        if (sleeps != 1) return "the wait did not reach its sleep once but " + std::to_string(sleeps) + " times";
    } else {
        if (!note_signals_behind_ours(c.sig)) return std::string("no handler of the test's own");
        for (int i = 0; i < c.queued; ++i) push(nth_motion(i));
        if (!gin.poll_event(ev)) return std::string("no event queued");
        if (c.to_process)
            ::kill(::getpid(), c.sig);
        else
            ::raise(c.sig);
        while (!signal_passed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        gin >> ev;
    }
    if (gin) return "input goes on after the signal, with " + show(ev);
    if (!blank(ev)) return "the record is not blank: " + show(ev);
    gin.timer(0);
    return std::string();
}

TEST_F(Wait, QuitSignalsEndTheWaitWheneverTheyCome) {
    const signal_case cases[] = {
        {"SIGTERM right before the sleep", SIGTERM, 0, false, false},
        {"SIGINT right before the sleep", SIGINT, 0, false, false},
        {"SIGTERM to the process, right before the sleep, the timer running", SIGTERM, 0, true, true},
        {"SIGINT to the process with events queued", SIGINT, 100, true, false},
        {"SIGTERM with events queued: they are not handed out", SIGTERM, 50, false, false},
    };
    for (const signal_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_IN_OWN_PROCESS(quit_signal_scenario(c));
    }
}

// The timer thread blocks the quit signals, so the kernel hands them to a
// thread of the program.
TEST_F(Wait, TheTimerThreadBlocksQuitSignals) {
    gin.timer(60000);
    std::string mask;
    for (int tries = 0; tries < 200 && mask.empty(); ++tries) {
        if (DIR* d = ::opendir("/proc/self/task")) {
            while (dirent* e = ::readdir(d)) {
                const std::string task = std::string("/proc/self/task/") + e->d_name;
                std::ifstream comm(task + "/comm");
                std::string name;
                std::getline(comm, name);
                if (name != "genv timer") continue;
                std::ifstream status(task + "/status");
                for (std::string line; std::getline(status, line);)
                    if (line.rfind("SigBlk:", 0) == 0) mask = line.substr(7);
            }
            ::closedir(d);
        }
        if (mask.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    gin.timer(0);
    ASSERT_FALSE(mask.empty()) << "no thread named \"genv timer\"";
    const unsigned long long blocked = std::stoull(mask, nullptr, 16);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGALRM})
        EXPECT_TRUE(blocked & (1ull << (sig - 1))) << "signal " << sig << " is not blocked: SigBlk " << mask;
    EXPECT_FALSE(blocked & (1ull << (SIGSEGV - 1))) << "a fault must still end the thread";
}
#else
// A console's Ctrl+C does what SIGINT does: generated right before the
// sleep, the wait ends, also while the timer runs; with events queued, they
// are not handed out. Windows calls a console's handlers on a thread of its
// own, one after the other: a handler of the test's own, put behind the
// environment's, tells a case when the request has passed that one.
struct console_case {
    const char* what;
    int queued;  // events queued when Ctrl+C comes
    bool timer_runs;
};

HANDLE request_passed = nullptr;

BOOL WINAPI note_request(DWORD type) {
    if (type == CTRL_C_EVENT) SetEvent(request_passed);
    return FALSE;
}

void ctrl_c_at_the_worst_moment(int) {
    if (sleeps++ == 0) GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
}

std::string console_scenario(const console_case& c) {
    // The test program has no console (it is a GUI program); this child
    // gets one of its own, so that Ctrl+C reaches it alone.
    FreeConsole();
    if (!AllocConsole()) return "no console: error " + std::to_string(GetLastError());
    request_passed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    detail::give_back_quit_signals();
    if (!SetConsoleCtrlHandler(note_request, TRUE)) return std::string("no handler of the test's own");
    detail::take_quit_signals();
    watchdog dog(20, "the end of input after Ctrl+C");
    if (c.timer_runs) gin.timer(60000);
    event ev;
    if (c.queued == 0) {
        sleeps = 0;
        detail::before_sleep = ctrl_c_at_the_worst_moment;
        gin >> ev;
        if (sleeps < 1) return std::string("the wait never reached its sleep");
    } else {
        for (int i = 0; i < c.queued; ++i) push(nth_motion(i));
        if (!gin.poll_event(ev)) return std::string("no event queued");
        if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) return "no Ctrl+C: error " + std::to_string(GetLastError());
        if (WaitForSingleObject(request_passed, 10000) != WAIT_OBJECT_0) return std::string("Ctrl+C never came");
        gin >> ev;
    }
    if (gin) return "input goes on after Ctrl+C, with " + show(ev);
    if (!blank(ev)) return "the record is not blank: " + show(ev);
    gin.timer(0);
    return std::string();
}

TEST_F(Wait, ConsoleCtrlCEndsTheWaitWheneverItComes) {
    const console_case cases[] = {
        {"Ctrl+C right before the sleep", 0, false},
        {"Ctrl+C right before the sleep, the timer running", 0, true},
        {"Ctrl+C with events queued: they are not handed out", 50, false},
    };
    for (const console_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_IN_OWN_PROCESS(console_scenario(c));
    }
}
#endif

// A push from a thread of the program's own wakes the wait when the thread
// calls wake(): while the wait sleeps, and between its last look and the sleep.
struct foreign_pusher {
    std::mutex m;
    std::condition_variable cv;
    bool go = false, pushed = false;
    std::thread thread;
    explicit foreign_pusher(int code)
        : thread([this, code] {
              std::unique_lock<std::mutex> lock(m);
              cv.wait(lock, [this] { return go; });
              SDL_Event e = user(code);
              SDL_PushEvent(&e);
              gin.wake();
              pushed = true;
              cv.notify_all();
          }) {}
    void start(bool wait_for_it) {
        std::unique_lock<std::mutex> lock(m);
        go = true;
        cv.notify_all();
        if (wait_for_it) cv.wait(lock, [this] { return pushed; });
    }
    ~foreign_pusher() {
        start(false);
        thread.join();
    }
};

foreign_pusher* pusher = nullptr;
bool pusher_waits = false;

void start_pusher(int) {
    if (sleeps++ == 0) pusher->start(pusher_waits);
}

TEST_F(Wait, APushFromAnotherThreadWakesTheWait) {
    struct row {
        const char* what;
        bool before_sleep;  // pushed and woken completely before the wait sleeps
    } rows[] = {{"pushed while the wait sleeps", false}, {"pushed between the last look and the sleep", true}};
    int code = 900;
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        watchdog dog(20, "the wake-up by the pushing thread");
        foreign_pusher p(++code);
        pusher = &p;
        pusher_waits = r.before_sleep;
        sleeps = 0;
        detail::before_sleep = start_pusher;
        event ev;
        gin >> ev;
        detail::before_sleep = nullptr;
        EXPECT_TRUE(same(ev, timer_ev(code))) << "got " << show(ev);
        EXPECT_GE(sleeps, 1);
    }
}

// A window that is not full screen sleeps until input comes. After a focus
// change of a full-screen window, SDL switches the video mode a moment later
// from its pump, so the wait wakes to pump on its own for a while.
std::vector<int> timeouts;

void record_timeout(int timeout_ms) {
    timeouts.push_back(timeout_ms);
    if (timeouts.size() == 1) {
        SDL_Event k = key(SDL_KEYDOWN, SDLK_k, 'k');
        SDL_PushEvent(&k);
        gin.wake();
    }
}

TEST_F(Wait, OnlyAFullScreenWindowWakesWithoutInputAfterAFocusChange) {
    EXPECT_IN_OWN_PROCESS(([] {
        watchdog dog(20, "the wait's return");
        struct row {
            const char* what;
            bool full_screen;
            bool gained;
        } rows[] = {
            {"windowed, focus lost", false, false},
            {"windowed, focus gained", false, true},
            {"full screen, focus lost", true, false},
            {"full screen, focus gained", true, true},
        };
        std::string why;
        for (const row& r : rows) {
            if (!gout.open(64, 64, r.full_screen)) return std::string("no window");
            if (r.full_screen && !(SDL_GetVideoSurface()->flags & SDL_FULLSCREEN))
                return std::string("the video surface is not full screen");
            // the window's own events first (SDL over SDL2 reports the pointer in a new window)
            event ev;
            while (gin.poll_event(ev)) {
            }
            timeouts.clear();
            push(focus(r.gained));
            detail::before_sleep = record_timeout;
            do {
                gin >> ev;
            } while (gin && ev.type == ev_mouse && ev.button == 0);
            detail::before_sleep = nullptr;
            if (!same(ev, key_ev('k'))) return std::string(r.what) + ": got " + show(ev);
            if (timeouts.empty()) return std::string(r.what) + ": the wait never slept";
            const int t = timeouts.front();
            if (r.full_screen ? (t <= 0 || t > 100) : t != -1)
                why += std::string(r.what) + ": slept with timeout " + std::to_string(t) + "; ";
        }
        return why;
    }()));
}

}  // namespace
