// The wait for the next event, and the translation of SDL's records into
// events. The queue, the pump and the sleep, the quit signals and the
// periodic timer each have a file of their own.
#include <SDL.h>

#include "event_ring.hpp"
#include "graphics.hpp"
#include "keys.hpp"
#include "periodic_timer.hpp"
#include "platform.hpp"
#include "pump.hpp"
#include "wait.hpp"

namespace genv {

const event nullev = {0, 0, 0, 0, 0, 0};

namespace {

// ---- Key repeat -----------------------------------------------------------------
//
// A held key repeats from the wait itself, not from SDL: SDL's repeat runs
// only inside its pump, which a sleeping wait never calls, and over SDL2 it
// would make records that SDL2 never saw. The wait sleeps no longer than
// the next repeat is due, and only while a key repeats.
detail::key_repeat held_key;
int last_modifiers = 0;

// ---- Input that can still come ---------------------------------------------------
//
// A wait that finds nothing queued sleeps only while something can end the
// sleep with an event: the window (the window system's input), the periodic
// timer, a key that repeats, or a test's before_sleep. With none of them the
// sleep would last for good, so the wait fails instead, as after the
// window's close, and gin tests false. That end lasts only while nothing can
// come: the next wait looks again, so a program that opens its window
// afterwards reads its input. A close or a quit signal ends input for good.
//
// Events that another thread pushed into SDL's queue before the wait looked
// are handed out first: the wait takes SDL's queue into the ring, and pumps,
// before it decides that nothing is there.
bool timer_runs = false;
bool no_source = false;  // quit was set because nothing could come

bool input_can_come() {
    return SDL_GetVideoSurface() != nullptr || timer_runs || held_key.due_in(SDL_GetTicks()) >= 0 ||
           detail::before_sleep != nullptr;
}

}  // namespace

void detail::stop_timer() {
    give_back_quit_signals();
    stop_periodic_timer();
    timer_runs = false;
}

// Built when SDL has started. Without the pipe the wait looks at its
// sources every 10 ms. A new start forgets the queue and the quit of the last.
grinput::grinput() {
    detail::open_wake();
    detail::restart_ring();
    detail::restart_pump();
    held_key.stop();
    last_modifiers = 0;
    no_source = false;
    detail::arm();
}

grinput& grinput::wait_event(event& ev) {
    next_event(ev, true);
    return *this;
}

bool grinput::poll_event(event& ev) { return next_event(ev, false); }

void grinput::wake() { detail::wake_up(); }

bool grinput::next_event(event& ev, bool block) {
    using detail::taken;
    ev = nullev;
    if (quit && !no_source) return false;
    quit = no_source = false;
    detail::arm();
    SDL_Event se;
    for (;;) {
        const bool sleeps = block && input_can_come();
        switch (detail::next_sdl_event(se, sleeps, held_key)) {
            case taken::event:
                break;
            case taken::repeat:
                ev = nullev;
                ev.type = ev_key;
                ev.keycode = held_key.take(SDL_GetTicks(), &last_modifiers);
                return true;
            case taken::none:
                ev = nullev;
                if (block) quit = no_source = true;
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
                detail::note_focus_change(se.active);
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
    detail::stop_periodic_timer();
    timer_runs = false;
    detail::arm();
    if (wait > 0) detail::start_periodic_timer(wait);
    timer_runs = wait > 0;
}

void grinput::key_repeat(int delay_ms, int interval_ms) { held_key.set(delay_ms, interval_ms); }

int grinput::modifiers() const { return last_modifiers; }

grinput& operator>>(grinput& inp, event& ev) { return inp.wait_event(ev); }

}  // namespace genv
