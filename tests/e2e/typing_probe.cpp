// A window that prints the code of every key event it gets, press and
// release, with the modifiers held, as "key <code> mods <bits>", one a
// line; "ready" once its window is open. With two arguments, key repeat
// is on with that delay and interval (ms).
#include <cstdio>
#include <cstdlib>

#include "graphics.hpp"

using namespace genv;

int main(int argc, char** argv) {
    if (!gout.open(320, 200, false)) return 2;
    if (argc == 3) gin.key_repeat(std::atoi(argv[1]), std::atoi(argv[2]));
    gout << move_to(0, 0) << color(0, 0, 0) << box(320, 200) << refresh;
    std::printf("ready\n");
    std::fflush(stdout);
    event ev;
    while (gin >> ev) {
        if (ev.type != ev_key) continue;
        std::printf("key %d mods %d\n", ev.keycode, gin.modifiers());
        std::fflush(stdout);
    }
    return 0;
}
