/*
 * A helper thread turns elapsed periods into SDL user events until it is told to stop. One lasting
 * state object links it to the start and stop calls: the mutex guards the stop flag, and the
 * condition variable cuts the sleep short.
 */
#include "periodic_timer.hpp"

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform.hpp"

namespace genv::detail {

namespace {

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
            // The predicate is tested before sleeping too, so a stop set beforehand is seen; a
            // timeout returns false and sends a tick.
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
            // Periods missed are skipped, not sent in a burst: with period 10, due 110 and now
            // 135, the next is 145.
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

void start_periodic_timer(int period_ms) {
    periodic_timer& t = timer_state();
    t.stop = false;
    t.thread = start_helper_thread("genv timer", [&t, period_ms] { t.run(std::chrono::milliseconds(period_ms)); });
}

void stop_periodic_timer() {
    periodic_timer& t = timer_state();
    if (!t.thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(t.m);
        t.stop = true;
    }
    // The lock is released before the join, since the thread must retake it to return.
    t.cv.notify_all();
    t.thread.join();
}

}  // namespace genv::detail
