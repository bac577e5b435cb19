// Runs an example program headless: the events a user would make are queued
// ahead with the test kit, followed by the window's close, and the program's
// main (compiled in as example_main) runs until the close. The test then
// reads the last frame the program showed.
#pragma once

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

}  // namespace extest
