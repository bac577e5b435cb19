// Start-up and shut-down of the environment, the one place where both happen.
//
// Every file that includes graphics.hpp holds a detail::startup object. It is
// built before anything that file defines after the include, and destroyed
// after it; the count below says how many live. So whichever file the program
// links or initialises first, the libraries run before the first static that
// uses them and still run while the last canvas frees its font and surface.
//
// Start, at the first startup object:
//   1. SDL with video, then Unicode key translation, then SDL_ttf; if either
//      library cannot start, the process ends with status 1 before any user
//      code runs, and prints nothing. What start-up tells SDL through the
//      environment it tells SDL's start alone: afterwards the environment is
//      as the program had it, and children inherit nothing of ours. Unless
//      the program names a video driver in SDL_VIDEODRIVER, SDL gets only
//      drivers that show a window (X11, then Wayland where a compositor is
//      named; on Windows its own): SDL on its own would go on to whatever
//      starts (a text-mode driver on a terminal, the console's frame buffer
//      or KMS/DRM, SDL2's offscreen driver) and run a program with no
//      window anyone sees.
//      With no display at all SDL runs the dummy driver, so that canvases
//      still work and gout.open fails;
//   2. the screen and the input, built in storage whose address gout and gin
//      hold from before any code runs.
// End, at the last startup object, in the process that started: a child
// made with fork() that ends with exit() runs the destructors too, and SDL,
// the X connection and the screen it inherited are its parent's. There the
// end leaves them alone. Otherwise, in the reverse order:
//   1. the periodic timer, whose thread pushes into SDL's queue;
//   2. the input, then the screen, which closes its font while SDL_ttf runs
//      (the window's surface belongs to SDL, which frees it when it ends);
//   3. SDL_Quit, then TTF_Quit.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "driver.hpp"
#include "graphics.hpp"
#include "keys.hpp"
#include "platform.hpp"
#include "wait.hpp"

namespace genv {

namespace {

// Static initialisation and exit run on one thread.
int users = 0;
unsigned long started_in = 0;

// Room for one T, built and destroyed explicitly. Its own constructor builds
// nothing, so the storage is set up before any code runs; its destructor
// leaves the object alone for the last startup object to destroy.
template <typename T>
union in_place {
    char none;
    T object;
    constexpr in_place() : none() {}
    ~in_place() {}
};

in_place<groutput> screen;
in_place<grinput> input;

// constexpr, so that gout and gin are bound at compile time and never wait
// for this file's turn in the dynamic initialisation.
constexpr groutput* screen_address = &screen.object;
constexpr grinput* input_address = &input.object;

// An environment variable with a value of ours while the object lives, then
// as the program had it: its own value again, or unset.
class env_for_start {
public:
    env_for_start(const char* name, const char* value) : name_(name) {
        if (const char* own = std::getenv(name)) had_ = own;
        detail::set_env(name, value);
    }
    ~env_for_start() {
        if (had_)
            detail::set_env(name_, had_->c_str());
        else
            detail::unset_env(name_);
    }
    env_for_start(const env_for_start&) = delete;
    env_for_start& operator=(const env_for_start&) = delete;

private:
    const char* name_;
    std::optional<std::string> had_;
};

// False once start-up fell back to the dummy driver.
bool window_driver = true;

bool start_video_with(const char* driver) {
    const env_for_start named("SDL_VIDEODRIVER", driver);
    if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
    // The SDL 1.2 API over SDL2 counts video as started even when it failed.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
}

// SDL 1.2.15 and SDL2 read SDL_VIDEODRIVER and the screen saver's variable
// within SDL_Init only (SDL 1.2.15 the latter when its X11 driver starts,
// SDL2 when its video starts; sdl12-compat reads neither itself).
bool start_sdl() {
    // An idle form lets the screen saver run, under SDL 1.2.15 and over SDL2
    // alike; a program that sets the variable itself keeps its choice.
    std::optional<env_for_start> saver;
    if (!std::getenv("SDL_VIDEO_ALLOW_SCREENSAVER")) saver.emplace("SDL_VIDEO_ALLOW_SCREENSAVER", "1");
    const char* named = std::getenv("SDL_VIDEODRIVER");
    if (named && *named) return SDL_Init(SDL_INIT_VIDEO) == 0;
    for (const std::string& driver : detail::window_drivers())
        if (start_video_with(driver.c_str())) return true;
    if (!start_video_with("dummy")) return false;
    window_driver = false;
    return true;
}

}  // namespace

groutput& gout = *screen_address;
grinput& gin = *input_address;

groutput& groutput::instance() { return gout; }

bool detail::video_driver_shows_window() { return window_driver; }

grinput& grinput::instance() { return gin; }

groutput::groutput() = default;

// SDL's timer subsystem is not started: its thread wakes every millisecond
// even when no timer runs. The periodic timer has a thread of its own, and
// SDL_GetTicks works without the subsystem.
detail::startup::startup() {
    if (users++ > 0) return;
    started_in = detail::process_id();
    detail::connect_standard_output();
    if (!start_sdl()) std::exit(1);
    SDL_EnableUNICODE(1);
    detail::watch_sdl2_keys();
    if (TTF_Init() < 0) {
        SDL_Quit();
        std::exit(1);
    }
    new (screen_address) groutput;
    new (input_address) grinput;
}

detail::startup::~startup() {
    if (--users > 0 || detail::process_id() != started_in) return;
    detail::stop_timer();
    input_address->~grinput();
    screen_address->~groutput();
    SDL_Quit();
    TTF_Quit();
}

}  // namespace genv
