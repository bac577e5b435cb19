// Opens a small window, draws a frame and names the video driver that shows
// it; ends with status 1, as the demo does, when no window opens. Run by the
// video driver tests.
#include <SDL.h>

#include <cstdio>

#include "graphics.hpp"

using namespace genv;

int main() {
    if (!gout.open(40, 30, false)) return 1;
    gout << move_to(0, 0) << color(255, 0, 0) << box(40, 30) << refresh;
    char name[32] = "";
    SDL_VideoDriverName(name, sizeof name);
    std::printf("opened %s\n", name);
    return 0;
}
