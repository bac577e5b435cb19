// The wait's side of the input, as the screen's shut-down and the tests need it.
#pragma once

namespace genv::detail {

// Ends what the input side runs beside SDL, before SDL stops: the periodic
// timer's thread, and the quit-signal handlers, which go back to the ones
// they were put in front of.
void stop_timer();

// For tests: called on the waiting thread right before the wait sleeps,
// after its last look at the queues, with the sleep's timeout in
// milliseconds (-1: until input comes). Null by default.
extern void (*before_sleep)(int timeout_ms);

}  // namespace genv::detail
