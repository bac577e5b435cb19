// The wake pipe that ends the wait's sleep. Internal to the library.
//
// The wait sleeps in poll() on the window system's connection and on this
// pipe. Whatever must end the sleep writes a byte into it: the timer thread
// after it pushes its event, any thread that pushed an event (through
// grinput::wake), and the quit-signal handler. A byte written before the
// wait reaches poll() keeps the pipe readable, so no wake-up is lost between
// the wait's last look at the queues and poll().
#pragma once

namespace genv::detail {

// Opens the pipe once; where that fails there is none, and the wait looks
// at its sources every 10 ms.
void open_wake_pipe();

// The end the wait polls; -1 without a pipe.
int wake_fd();

// Safe in a signal handler and on any thread.
void wake_up();

// Empties the pipe after the sleep found it readable.
void drain_wake_pipe();

}  // namespace genv::detail
