// Draws one frame and exits; run by the start-up tests. With --environment
// it tells what start-up left in the environment, what SDL does about the
// screen saver and whether a window opens.
#include <SDL.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics.hpp"

using namespace genv;

namespace {

void print_variable(const char* name) {
    const char* v = std::getenv(name);
    std::printf("%s: %s\n", name, v ? v : "(unset)");
}

// SDL 1.2.15 keeps the choice to itself. The SDL 1.2 API over SDL2 has SDL2
// loaded, which answers.
void print_screen_saver() {
    if (SDL_Linked_Version()->patch < 50) {
        std::puts("screen saver: not told by SDL 1.2.15");
        return;
    }
    using query_fn = SDL_bool (*)();
#ifdef _WIN32
    HMODULE sdl2 = GetModuleHandleW(L"SDL2.dll");
    const auto enabled =
        sdl2
            ? reinterpret_cast<query_fn>(reinterpret_cast<void (*)()>(GetProcAddress(sdl2, "SDL_IsScreenSaverEnabled")))
            : nullptr;
#else
    void* sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    const auto enabled = sdl2 ? reinterpret_cast<query_fn>(dlsym(sdl2, "SDL_IsScreenSaverEnabled")) : nullptr;
#endif
    if (!enabled)
        std::puts("screen saver: SDL2 not found");
    else
        std::printf("screen saver: %s\n", enabled() ? "allowed" : "held off");
#ifndef _WIN32
    if (sdl2) dlclose(sdl2);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--environment") == 0) {
        print_variable("SDL_VIDEO_ALLOW_SCREENSAVER");
        print_variable("SDL_VIDEODRIVER");
        print_screen_saver();
        std::printf("window: %s\n", gout.open(40, 30, false) ? "opened" : "none");
        return 0;
    }
    if (!gout.open(40, 30, false)) return 3;
    gout << move_to(1, 1) << color(255, 0, 0) << box(5, 5) << text("ok") << refresh;
    std::puts("main ran");
    return 0;
}
