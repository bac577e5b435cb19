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
//   input_probe --form               a form of some 85 widgets (a text box,
//                                    a list, a grid of buttons) that every
//                                    event passes through; each key press as
//                                    "key <code> late_us <t> motions <n>
//                                    last <x> <y> ring <slots>": how long
//                                    after SDL read the motion before it
//                                    from the X server the form had the key,
//                                    the motions since the last key, where
//                                    the last of them went, and the room of
//                                    the wait's queue
#include <SDL.h>
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "allocation_count.hpp"
#include "button.hpp"
#include "checkbox.hpp"
#include "form.hpp"
#include "graphics.hpp"
#include "label.hpp"
#include "listbox.hpp"
#include "textbox.hpp"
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

long long monotonic_ns() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// SDL's event filter, set before the wait's: it sees each event as SDL reads
// it from the X server and lets it through. For each key press it notes when
// SDL read the last motion before it, the end of the burst that key follows.
long long motion_read_ns = 0;
std::deque<long long> burst_ends;

int SDLCALL note_reading(const SDL_Event* e) {
    if (e->type == SDL_MOUSEMOTION) motion_read_ns = monotonic_ns();
    if (e->type == SDL_KEYDOWN) burst_ends.push_back(motion_read_ns ? motion_read_ns : monotonic_ns());
    return 1;
}

// Every event goes through the form's pass, which draws and shows a frame;
// the keys and motions are counted on the way.
int run_form() {
    Label title(20, 10, 0, 0, "Input under a burst");
    TextBox name(20, 50, 120, 30, "");
    Button add(150, 50, 60, 30, "Add", [] {});
    CheckBox check(20, 100, 20, 20);
    ListBox days(300, 10, 200, 210, {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}, 5,
                 ListBox::quiet);
    Form form;
    for (Widget* w : std::vector<Widget*>{&title, &name, &add, &check, &days}) form.add(*w);
    for (int i = 0; i < 80; ++i)
        form.add(std::make_unique<Button>(20 + i % 10 * 56, 250 + i / 10 * 40, 50, 30, std::to_string(i), [] {}));
    gout << move_to(0, 0) << color(0, 0, 0) << box(600, 600) << refresh;
    SDL_SetEventFilter(note_reading);
    event ev;
    long motions = 0;
    int last_x = -1, last_y = -1;
    while (gin >> ev) {
        form.pass(ev);
        if (ev.type == ev_mouse && ev.button == 0) {
            ++motions;
            last_x = ev.pos_x;
            last_y = ev.pos_y;
        }
        if (ev.type != ev_key || ev.keycode <= 0 || burst_ends.empty()) continue;
        const long long late_us = (monotonic_ns() - burst_ends.front()) / 1000;
        burst_ends.pop_front();
        std::printf("key %d late_us %lld motions %ld last %d %d ring %zu\n", ev.keycode, late_us, motions, last_x,
                    last_y, detail::event_ring_capacity());
        std::fflush(stdout);
        motions = 0;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool term = argc > 1 && std::strcmp(argv[1], "--term-at-sleep") == 0;
    const bool push = argc > 1 && std::strcmp(argv[1], "--push-at-sleep") == 0;
    if (!gout.open(600, 600, false)) return 2;
    if (argc > 1 && std::strcmp(argv[1], "--form") == 0) return run_form();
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
