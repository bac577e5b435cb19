// SIGINT and SIGTERM end the wait whenever they come. Internal to the library.
//
// SDL turns SIGINT and SIGTERM into a quit with a handler of its own, but
// that handler cannot wake a wait that sleeps in poll() (under SDL 1.2.15 it
// queues SDL_QUIT, under SDL2 it only marks a quit for the next pump). Our
// handler goes in front of it: it notes the quit, writes the wake pipe and
// then calls SDL's. It is installed only where a handler is there to chain
// to; a signal left at its default still ends the process.
#pragma once

namespace genv::detail {

// Puts our handler in front of SDL's, once SDL installed its own.
void take_quit_signals();

// Gives the signals back to the handlers ours was put in front of.
void give_back_quit_signals();

}  // namespace genv::detail
