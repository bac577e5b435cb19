// Shows a window, lets a child process end with exit(), which runs the
// child's static destructors, and goes on with the window: draws, shows the
// frame and reads keys. Run by the child process test under a real X server.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "graphics.hpp"

using namespace genv;

int main() {
    if (!gout.open(120, 80, false)) return 3;
    gout << move_to(0, 0) << color(0, 0, 255) << box(120, 80) << refresh;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return 4;
    if (child == 0) std::exit(0);
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return 5;
    std::printf("child ended: %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    gout << move_to(10, 10) << color(255, 0, 0) << box(40, 30) << refresh;
    std::puts("drawn");
    std::fflush(stdout);
    event ev;
    while (gin >> ev)
        if (ev.type == ev_key && ev.keycode > 0) {
            std::printf("key %d\n", ev.keycode);
            return 0;
        }
    std::puts("input ended");
    return 6;
}
