// A window for the end-to-end test of what reaches the screen when no input
// follows a frame:
//
//   on_screen_probe <gap> [reopen]
//                           (reopen: first opens a 200 x 100 window, fills
//                           it green and refreshes), then
//                           fills its 300 x 200 window blue and refreshes,
//                           sleeps <gap> milliseconds, draws a red 20 x 20
//                           square with its top left corner at (100, 60) and
//                           refreshes, prints "drawn", then waits for events
//                           until the window closes, drawing nothing more
//
// The first refresh shows the window whole, the second only the square.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "graphics.hpp"

using namespace genv;

int main(int argc, char** argv) {
    const int gap = argc > 1 ? std::atoi(argv[1]) : 0;
    if (argc > 2 && std::string(argv[2]) == "reopen") {
        if (!gout.open(200, 100, false)) return 2;
        gout << move_to(0, 0) << color(0, 255, 0) << box(200, 100) << refresh;
    }
    if (!gout.open(300, 200, false)) return 2;
    gout << move_to(0, 0) << color(0, 0, 255) << box(300, 200) << refresh;
    if (gap > 0) std::this_thread::sleep_for(std::chrono::milliseconds(gap));
    gout << move_to(100, 60) << color(255, 0, 0) << box(20, 20) << refresh;
    std::printf("drawn\n");
    std::fflush(stdout);
    event ev;
    while (gin >> ev) {
    }
    return 0;
}
