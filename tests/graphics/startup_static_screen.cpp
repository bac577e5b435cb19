// The screen and the input used from initialisers at namespace scope, which
// may run before the environment's own files are initialised. The timer is
// left running at exit: shut-down must stop it before SDL ends.
#include <cstdio>

#include "graphics.hpp"

using namespace genv;

namespace {

const bool opened = gout.open(100, 100, false);
const bool ticking = (gin.timer(1), true);

}  // namespace

int main() {
    if (!opened || !ticking) return 3;
    gout << move_to(10, 10) << color(0, 255, 0) << box(5, 5) << refresh;
    std::printf("window %d x %d, %s\n", gout.width(), gout.height(),
                gout.pixel(12, 12) == 0x00FF00 ? "drawn" : "not drawn");
    event ev;
    gin >> ev;
    std::printf("%s\n", ev.type == ev_timer ? "timer ticked" : "no tick");
    return 0;
}
