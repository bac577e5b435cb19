// The periodic timer of grinput::timer. Internal to the library.
//
// A thread that sleeps on a condition variable until the next period is due
// or it is stopped, and pushes one SDL_USEREVENT whose code is SDL_GetTicks()
// each period into SDL's queue, where it keeps its order with the events
// pushed there, and wakes the wait. The thread blocks the asynchronous
// signals, so they go to the program's own threads.
#pragma once

namespace genv::detail {

// Starts the thread with a period of `period_ms` (> 0); none may be running.
void start_periodic_timer(int period_ms);

// Stops the thread and waits for it to end; nothing when none runs.
void stop_periodic_timer();

}  // namespace genv::detail
