// What the environment needs of the system beyond SDL, behind one small
// interface. Internal to the library.
//
// Each system has a folder that implements it, and the build takes one set:
//   x11/ and posix/   Linux and the other Unixes: the X connection, MIT-SHM,
//                     the X keyboard map and selections; a pipe and poll(),
//                     signals, POSIX processes and threads
//   windows/          Windows: the message queue, the Windows clipboard,
//                     console control events, Win32 processes and threads
//   sdl/              SDL's own way to the screen, where the system offers
//                     no faster one (Windows)
// Nothing outside those folders asks which system it runs on.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace genv::detail {

class key_translator;

// ---- Start-up ------------------------------------------------------------------

// The video drivers that show a window a person sees, in the order SDL is
// to try them when the program names none in SDL_VIDEODRIVER.
std::vector<std::string> window_drivers();

// Before SDL starts: a program with a window and no console of its own (a
// Windows GUI program started from a console) writes its standard output
// and error to the console it was started from, unless they go elsewhere.
void connect_standard_output();

// The process: set_env and unset_env change the environment that SDL reads;
// process_id tells a child that inherited the environment's state from the
// process that started it.
void set_env(const char* name, const char* value);
void unset_env(const char* name);
unsigned long process_id();

// ---- The window upload -------------------------------------------------------------
//
// Where the system lets the library put the window's rectangles on screen
// itself, faster or sooner than SDL would, frames go that way; elsewhere
// direct_open returns null and they go through SDL_UpdateRects.

// Before SDL_SetVideoMode: lets an SDL that would render the window's
// frames through a graphics API use its plain software path instead.
void prefer_plain_renderer();

// After SDL_SetVideoMode, for the window's surface: the surface that the
// frames are drawn on from now on, to go straight to the screen; null, and
// frames go through SDL.
SDL_Surface* direct_open(SDL_Surface* window);
// The window is gone or replaced: frames go through SDL again.
void direct_close();
bool direct_active();

// Puts the rectangles of the window's surface on screen and goes on,
// waiting for nothing.
void direct_upload(const SDL_Rect* rects, int n);
// Before the frames write the columns x0..x1-1, rows y0..y1-1 of the
// surface: where the screen may still read some of them for an upload,
// waits until it has.
void direct_before_write(int x0, int y0, int x1, int y1);
// Waits until every upload is on screen (for measurements: the next frame
// then draws while the display is idle).
void direct_sync();
// For tests: whether the uploads read memory shared with the display, and
// how many times a frame waited for it before drawing.
bool direct_shared();
unsigned long direct_waits();
// The window lost its contents (it was covered): shows the whole window again.
void window_exposed();

// ---- The keyboard map ------------------------------------------------------------

// Once SDL has started: starts reading what the system's keyboard says
// beside SDL's records, where the translation needs it.
void watch_sdl2_keys();
// The translator the wait uses, for the linked SDL and the system.
key_translator& linked_translator();

// ---- The clipboard ---------------------------------------------------------------
//
// genv::set_clipboard and genv::clipboard are the system's; this is their
// side of the window system's messages, which SDL hands out as
// SDL_SYSWMEVENT and keeps only while the wait's event filter runs.
void clipboard_message(const SDL_SysWMmsg& msg);

// ---- The wait and its wake-up -------------------------------------------------------

// Opens what wakes the sleep, once; where that fails the sleep looks at its
// sources every 10 ms.
void open_wake();
// Ends the sleep, or the next one if none is under way: a wake-up between
// the wait's last look at the queues and its sleep is never lost. Safe on
// any thread and in a signal handler.
void wake_up();

// At a wait's first look at its sources: finds the window system's
// connection anew, since a window opened or replaced since the last wait
// may have changed it (a sleep changes nothing). The calls below use it.
void find_connection();
// The pump has just run. Until something talks to the window system again,
// a wait may sleep without pumping first.
void mark_pump();
// Whether nothing can have reached the window system's queue since the
// last pump, so that a sleep would see anything new; false when unsure.
bool quiet_since_pump();
// A new start: the first wait pumps before it sleeps.
void forget_pump();

// Whether a sleep sees input come: false for a driver with no connection
// to wait on (other than the dummy, which gets input only through SDL's
// queue) and without a wake-up, where the wait looks again every 10 ms, as
// SDL's own wait does.
bool sleep_sees_input();
// Sleeps until the window system has input, wake_up is called, a quit
// request comes, or `timeout_ms` passes (-1: no timeout).
void sleep_until_input(int timeout_ms);

// ---- Quit requests -----------------------------------------------------------------
//
// A request from outside to end the program (SIGINT or SIGTERM, a console's
// Ctrl+C, Ctrl+Break or its closing) ends the wait whenever it comes: the
// handler notes the quit and wakes the sleep, then leaves the request to
// whatever handled it before (SDL's own handler, say).
void take_quit_signals();
// Gives the requests back to the handlers ours was put in front of.
void give_back_quit_signals();

// ---- Threads -------------------------------------------------------------------------

// Starts a helper thread of the library's, named `name` where the system
// names threads, and deaf to the asynchronous signals, so that they go to
// the program's own threads.
std::thread start_helper_thread(const char* name, std::function<void()> body);

}  // namespace genv::detail
