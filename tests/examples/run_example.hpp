// Runs an example program headless: the events a user would make are queued
// ahead with the test kit, followed by the window's close, and the program's
// main (compiled in as example_main) runs until the close. The test then
// reads the last frame the program showed.
#pragma once

#include <functional>
#include <string>

#include "support.hpp"

int example_main();

namespace extest {

// Queues the window's close behind the script, then runs the program; its
// exit status, or -1 when the script does not fit SDL's queue (the program's
// loop would wait for the rest).
inline int run() {
    if (kit::backlog() != 0) return -1;
    kit::close_window();
    return example_main();
}

// The window's pixels read once the program has returned: "" when they are right.
using FrameCheck = std::function<std::string()>;

// A check's message in brackets, so that several read apart; "" stays "".
inline std::string said(const std::string& message) { return message.empty() ? "" : "[" + message + "]"; }

// Runs the program on the script in a child process (a session ends its
// process's input) and gives back what it printed, then a note for anything
// else that went wrong: an exit status other than 0, an end other than the
// form's stop where the program should end by it, a frame check that failed.
inline std::string session(const std::function<void()>& script, bool ends_by_stop = true,
                           const FrameCheck& frame = nullptr) {
    return support::inChild([&] {
        genv::gout.showmouse(false);  // SDL's dummy driver would paint the cursor into the frame
        script();
        kit::capture_stdout out;
        const int status = run();
        std::string r = out.stop();
        if (status != 0) r += "[the program ended with " + std::to_string(status) + "]";
        if (ends_by_stop && !genv::gin) r += "[the window's close ended it, not the form's stop]";
        if (frame) r += frame();
        return r;
    });
}

}  // namespace extest
