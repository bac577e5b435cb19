#include "pump.hpp"

#include <SDL_syswm.h>

#include <atomic>
#include <new>
#include <thread>

#include "event_ring.hpp"
#include "frame.hpp"
#include "platform.hpp"
#include "wait.hpp"

namespace genv::detail {

void (*before_sleep)(int timeout_ms) = nullptr;

namespace {

// ---- The filter -----------------------------------------------------------
//
// During the wait's own SDL_PumpEvents on the waiting thread, every event
// goes into the ring. Any other time (SDL_WarpMouse, a video mode set, a
// push from another thread where SDL filters pushes) SDL keeps the event in
// its own queue, in order with the events pushed there, and the wait moves
// them over before it pumps. A filter that was installed before ours still
// decides first.
std::atomic<bool> pumping{false};
std::atomic<std::thread::id> pump_thread;
SDL_EventFilter earlier_filter = nullptr;

int SDLCALL take_event(const SDL_Event* e) {
    if (earlier_filter && !earlier_filter(e)) return 0;
    // A window system's message lives only while the filter runs: the clipboard reads it now.
    if (e->type == SDL_SYSWMEVENT) {
        if (e->syswm.msg) clipboard_message(*e->syswm.msg);
        return 0;
    }
    if (e->type == SDL_QUIT) {
        note_quit();
        return 0;
    }
    if (!pumping.load(std::memory_order_relaxed) || std::this_thread::get_id() != pump_thread.load()) return 1;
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
    pump_thread.store(std::this_thread::get_id());
    pumping.store(true, std::memory_order_relaxed);
    SDL_PumpEvents();
    pumping.store(false, std::memory_order_relaxed);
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

// ---- Sleeping -------------------------------------------------------------------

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

// Sleeps until the window system has input, a wake-up or a quit request
// comes, or a chore or the key repeat is due.
void sleep_for_input(const key_repeat& repeat) {
    int timeout = -1;
    if (!sleep_sees_input()) timeout = 10;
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
    if (const int r = repeat.due_in(SDL_GetTicks()); r >= 0 && (timeout < 0 || r < timeout)) timeout = r;
    if (before_sleep) before_sleep(timeout);
    detail::sleep_until_input(timeout);
}

}  // namespace

// Events that SDL holds move to the ring first: setting a filter makes SDL
// throw away what its queue holds, and what its flush pumps goes into the ring.
void arm() {
    if (SDL_GetEventFilter() == take_event) return;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    take_sdl_queue();
    earlier_filter = SDL_GetEventFilter();
    pump_thread.store(std::this_thread::get_id());
    pumping.store(true, std::memory_order_relaxed);
    SDL_SetEventFilter(take_event);
    pumping.store(false, std::memory_order_relaxed);
    take_quit_signals();
}

// Each wake-up pumps once; before the first sleep of a wait the pump is
// left out when nothing can have talked to the window system since the
// last one. Finding nothing after a look, the burst is over: the ring
// settles. A key repeat comes only then, after every event that was there
// before it was due.
taken next_sdl_event(SDL_Event& se, bool block, const key_repeat& repeat) {
    bool looked = false, woke = false;
    for (;;) {
        if (quit_due()) return taken::quit;
        if (ring().pop(se)) return taken::event;
        if (!looked) {
            // What SDL has queued is older than anything still with the window system.
            if (!take_sdl_queue()) return taken::quit;
            if (!woke) find_connection();
            if (woke || !block || !quiet_since_pump()) {
                pump();
                mark_pump();
                if (!take_sdl_queue()) return taken::quit;
            }
            looked = true;
            continue;
        }
        ring().settle();
        if (repeat.due_in(SDL_GetTicks()) == 0) return taken::repeat;
        if (!block) return taken::none;
        sleep_for_input(repeat);
        looked = false;
        woke = true;
    }
}

void note_focus_change(const SDL_ActiveEvent& a) {
    const SDL_Surface* screen = SDL_GetVideoSurface();
    if (!screen || !(screen->flags & SDL_FULLSCREEN)) return;
    if (!(a.state & (SDL_APPINPUTFOCUS | SDL_APPACTIVE))) return;
    chores_until = SDL_GetTicks() + chore_span_ms;
    chores_due = true;
}

void restart_pump() { forget_pump(); }

void note_late_present() {
    late_present_until = SDL_GetTicks() + late_present_span_ms;
    late_present_due = true;
}

}  // namespace genv::detail
