// Draws one frame and exits; run by the start-up tests. With --screensaver
// it tells what start-up left SDL to do about the screen saver.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics.hpp"

using namespace genv;

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--screensaver") == 0) {
        const char* v = std::getenv("SDL_VIDEO_ALLOW_SCREENSAVER");
        std::printf("screen saver allowed: %s\n", v ? v : "(unset)");
        return 0;
    }
    if (!gout.open(40, 30, false)) return 3;
    gout << move_to(1, 1) << color(255, 0, 0) << box(5, 5) << text("ok") << refresh;
    std::puts("main ran");
    return 0;
}
