// Draws one frame and exits; run by the start-up tests.
#include <cstdio>

#include "graphics.hpp"

using namespace genv;

int main() {
    if (!gout.open(40, 30, false)) return 3;
    gout << move_to(1, 1) << color(255, 0, 0) << box(5, 5) << text("ok") << refresh;
    std::puts("main ran");
    return 0;
}
