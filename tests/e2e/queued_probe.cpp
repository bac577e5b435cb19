// A window for the end-to-end tests of events that Xlib holds in its own
// queue, where a sleep on the X connection does not see them. It reports
// what it gets on standard output and acts on key releases, so that no
// input follows what it does:
//
//   release of w   warps the pointer to (123, 45) and prints "warped"; a
//                  motion to there prints "moved 123 45"
//   release of q   pushes a user event of code 4444 from its own thread;
//                  the event prints "timer 4444"
//   release of p   pushes a user event of code 4343 from its own thread, then
//                  warps the pointer to (77, 66); the event prints
//                  "timer 4343", the motion to there "moved 77 66"
//   release of u   prints "busy", waits until the file "go" exists in its
//                  working directory and input has reached its connection,
//                  then draws a new colour and shows it (an upload)
//   press of a key prints "key <code>"
//   release of F12 prints "pumps <n> sleeps <m>": SDL_PumpEvents calls and
//                  sleeps of the wait since the last report
//
// Every event draws the frame again and shows it, as a form does; the frame
// changes only after u. The link wraps SDL_PumpEvents to count the calls.
#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "graphics.hpp"
#include "wait.hpp"

namespace {
long pumps = 0, sleeps = 0;

void count_sleep(int) { ++sleeps; }

int x_connection() {
    SDL_SysWMinfo wm;
    std::memset(&wm, 0, sizeof wm);
    SDL_VERSION(&wm.version);
    if (SDL_GetWMInfo(&wm) != 1 || wm.subsystem != SDL_SYSWM_X11 || !wm.info.x11.display) return -1;
    return ConnectionNumber(wm.info.x11.display);
}

void push_user(int code) {
    SDL_Event e{};
    e.user.type = SDL_USEREVENT;
    e.user.code = code;
    SDL_PushEvent(&e);
}

// Waits, up to ten seconds, for the file and then for input on the connection.
void wait_for_go_and_input() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (::access("go", F_OK) != 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    pollfd p{x_connection(), POLLIN, 0};
    if (p.fd >= 0) ::poll(&p, 1, 10000);
}
}  // namespace

extern "C" void __real_SDL_PumpEvents(void);
extern "C" void __wrap_SDL_PumpEvents(void) {
    ++pumps;
    __real_SDL_PumpEvents();
}

using namespace genv;

int main() {
    if (!gout.open(600, 600, false)) return 2;
    detail::before_sleep = count_sleep;
    int shade = 0x40;
    const auto draw = [&shade] {
        gout << move_to(0, 0) << color(0, 0, shade) << box(600, 600) << move_to(200, 200) << color(200, 200, 200)
             << box(100, 50) << refresh;
    };
    draw();
    event ev;
    while (gin >> ev) {
        if (ev.type == ev_key && ev.keycode > 0) std::printf("key %d\n", ev.keycode);
        if (ev.type == ev_mouse && ev.button == 0 &&
            ((ev.pos_x == 123 && ev.pos_y == 45) || (ev.pos_x == 77 && ev.pos_y == 66)))
            std::printf("moved %d %d\n", ev.pos_x, ev.pos_y);
        if (ev.type == ev_timer) std::printf("timer %d\n", ev.time);
        if (ev.type == ev_key && ev.keycode == -'q') push_user(4444);
        if (ev.type == ev_key && ev.keycode == -'p') {
            push_user(4343);
            gout.movemouse(77, 66);
        }
        if (ev.type == ev_key && ev.keycode == -'w') {
            gout.movemouse(123, 45);
            std::printf("warped\n");
        }
        if (ev.type == ev_key && ev.keycode == -'u') {
            std::printf("busy\n");
            std::fflush(stdout);
            wait_for_go_and_input();
            shade = 0xC0;
        }
        if (ev.type == ev_key && ev.keycode == -key_f12) {
            std::printf("pumps %ld sleeps %ld\n", pumps, sleeps);
            pumps = sleeps = 0;
        }
        std::fflush(stdout);
        draw();
    }
    return 0;
}
