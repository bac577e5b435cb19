// A window that prints the code of every key event it gets, press and
// release, as "key <code>", one a line; "ready" once its window is open.
#include <cstdio>

#include "graphics.hpp"

using namespace genv;

int main() {
    if (!gout.open(320, 200, false)) return 2;
    gout << move_to(0, 0) << color(0, 0, 0) << box(320, 200) << refresh;
    std::printf("ready\n");
    std::fflush(stdout);
    event ev;
    while (gin >> ev) {
        if (ev.type != ev_key) continue;
        std::printf("key %d\n", ev.keycode);
        std::fflush(stdout);
    }
    return 0;
}
