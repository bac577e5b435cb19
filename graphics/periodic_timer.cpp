#include "periodic_timer.hpp"

#include <SDL.h>
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <initializer_list>
#include <mutex>
#include <thread>

#include "wake.hpp"

namespace genv::detail {

namespace {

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

}  // namespace

void start_periodic_timer(int period_ms) {
    periodic_timer& t = timer_state();
    t.stop = false;
    const sigset_t blocked = helper_thread_mask();
    sigset_t old;
    pthread_sigmask(SIG_BLOCK, &blocked, &old);
    t.thread = std::thread([&t, period_ms] { t.run(std::chrono::milliseconds(period_ms)); });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void stop_periodic_timer() {
    periodic_timer& t = timer_state();
    if (!t.thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(t.m);
        t.stop = true;
    }
    t.cv.notify_all();
    t.thread.join();
}

}  // namespace genv::detail
