// A console's Ctrl+C, Ctrl+Break and its closing end the wait whenever they
// come, as SIGINT and SIGTERM do on POSIX systems.
//
// Windows calls console control handlers on a thread of its own, the last
// one added first. Ours notes the quit and wakes the wait. Ctrl+C and
// Ctrl+Break then go on to the handler before ours (the C library's, which
// runs SDL's SIGINT handler; with none, the system's, which ends the
// process). A console that closes ends the process once every handler has
// returned, so for that one ours holds on until the program has ended its
// loop and returned from main, as long as Windows allows (5 s).
#include <windows.h>

#include "event_ring.hpp"
#include "platform.hpp"

namespace genv::detail {

namespace {

bool taken = false;

BOOL WINAPI on_console_event(DWORD type) {
    switch (type) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            note_quit_signal();
            wake_up();
            return FALSE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            note_quit_signal();
            wake_up();
            Sleep(INFINITE);  // the process ends under us when main returns
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

void take_quit_signals() {
    if (taken) return;
    taken = SetConsoleCtrlHandler(on_console_event, TRUE) != 0;
}

void give_back_quit_signals() {
    if (!taken) return;
    SetConsoleCtrlHandler(on_console_event, FALSE);
    taken = false;
}

}  // namespace genv::detail
