// The wait's side of SDL: the event filter that takes SDL's events into the
// wait's own queue, the pump, and the sleep between pumps on the window
// system's connection. Internal to the library.
#pragma once

#include <SDL.h>

#include "keys.hpp"

namespace genv::detail {

// Puts the filter and the quit-signal handlers in place once SDL's video
// runs, and again after SDL restarted (which forgets the filter).
void arm();

enum class taken { event, repeat, none, quit };

// The next SDL event: from the queue, or after one look at SDL's queue and
// one pump, or, when block is set, after a sleep that lasts no longer than
// `repeat` is next due. A key repeat comes once nothing else is there.
taken next_sdl_event(SDL_Event& se, bool block, const key_repeat& repeat);

// A focus change the wait handed out: a full-screen window has SDL's timed
// chores to run after it.
void note_focus_change(const SDL_ActiveEvent& a);

// A new start: the first wait pumps before it sleeps.
void restart_pump();

}  // namespace genv::detail
