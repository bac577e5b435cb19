// A window that reports its input, for the end-to-end input tests.
//
//   input_probe                      each key press as "key <code>"; on F12
//                                    "motions <n>" and "wait allocations <n>"
//                                    since the last F12; fills the window
//                                    with a new colour for every event and
//                                    takes a millisecond more, as a slow form
//   input_probe --term-at-sleep      raises SIGTERM when the wait is about to
//                                    sleep for the first time; exits 0 once
//                                    input has ended
//   input_probe --push-at-sleep      a second thread pushes a timer event and
//                                    wakes the wait at that moment; exits 0
//                                    when the event has arrived
#include <SDL.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "allocation_count.hpp"
#include "graphics.hpp"
#include "wait.hpp"

using namespace genv;

namespace {

constexpr int pushed_code = 4242;
std::atomic<int> sleeps{0};

void term_at_sleep(int) {
    if (sleeps++ == 0) ::raise(SIGTERM);
}

// Pushes from a thread of its own and returns only once the push and the
// wake-up are done, so both happen after the wait's last look and before it sleeps.
void push_at_sleep(int) {
    if (sleeps++ > 0) return;
    std::thread t([] {
        SDL_Event e{};
        e.user.type = SDL_USEREVENT;
        e.user.code = pushed_code;
        SDL_PushEvent(&e);
        gin.wake();
    });
    t.join();
}

}  // namespace

int main(int argc, char** argv) {
    const bool term = argc > 1 && std::strcmp(argv[1], "--term-at-sleep") == 0;
    const bool push = argc > 1 && std::strcmp(argv[1], "--push-at-sleep") == 0;
    if (!gout.open(600, 600, false)) return 2;
    gout << move_to(0, 0) << color(0, 0, 0) << box(600, 600) << refresh;
    if (term) detail::before_sleep = term_at_sleep;
    if (push) detail::before_sleep = push_at_sleep;

    event ev;
    long motions = 0, wait_allocations = 0, n = 0;
    for (;;) {
        const long before = support::allocation_count();
        if (!(gin >> ev)) break;
        wait_allocations += support::allocation_count() - before;
        if (push && ev.type == ev_timer) return ev.time == pushed_code ? 0 : 5;
        if (term || push) continue;  // the window's own first events
        ++n;
        // a pass of a slow form: it draws, and takes a millisecond more
        gout << move_to(0, 0) << color(n & 0xFF, (n >> 8) & 0xFF, 0x80) << box(600, 600) << refresh;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (ev.type == ev_mouse && ev.button == 0) ++motions;
        if (ev.type != ev_key || ev.keycode <= 0) continue;
        if (ev.keycode == key_f12) {
            std::printf("motions %ld\nwait allocations %ld\n", motions, wait_allocations);
            std::fflush(stdout);
            motions = wait_allocations = 0;
        } else {
            std::printf("key %d\n", ev.keycode);
        }
    }
    return push ? 6 : 0;
}
