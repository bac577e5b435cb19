// The wake pipe that ends the wait's sleep. Internal to the POSIX side.
//
// The wait sleeps in poll() on the window system's connection and on this
// pipe. Whatever must end the sleep writes a byte into it: the timer thread
// after it pushes its event, any thread that pushed an event (through
// grinput::wake), and the quit-signal handler. A byte written before the
// wait reaches poll() keeps the pipe readable, so no wake-up is lost between
// the wait's last look at the queues and poll().
#pragma once

namespace genv::detail {

// The end the wait polls; -1 without a pipe.
int wake_fd();

// Empties the pipe after the sleep found it readable.
void drain_wake_pipe();

}  // namespace genv::detail
