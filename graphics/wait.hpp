// The wait's side of the input, as the screen's shut-down and the tests need it.
#pragma once

#include <cstddef>

namespace genv::detail {

// Ends what the input side runs beside SDL, before SDL stops: the periodic
// timer's thread, and the quit-signal handlers, which go back to the ones
// they were put in front of.
void stop_timer();

// An upload through SDL over SDL2 that SDL presents only later, from a
// pump: the wait wakes to pump until that present is surely done.
void note_late_present();

// For tests: how many events the wait's own queue has room for.
std::size_t event_ring_capacity();

// For tests: called on the waiting thread right before the wait sleeps,
// after its last look at the queues, with the sleep's timeout in
// milliseconds (-1: until input comes). Null by default. While one is set,
// a wait that finds nothing queued sleeps even with no window, no timer and
// no key repeating, since the call may bring input (see grinput::wait_event).
extern void (*before_sleep)(int timeout_ms);

}  // namespace genv::detail
