// Start-up before main and shut-down at exit, seen from outside the process.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support.hpp"

namespace {

// What the probe's environment changes from the test's.
struct environment {
    std::vector<std::pair<std::string, std::string>> set;
    std::vector<std::string> unset;
};

environment driver(const char* name) { return {{{"SDL_VIDEODRIVER", name}}, {}}; }

support::Outcome run(const environment& env, const std::string& probe = STARTUP_PROBE,
                     const std::vector<std::string>& args = {}) {
    return support::run_program(probe, args, env.set, env.unset);
}

TEST(Startup, FailingVideoEndsTheProcessBeforeMain) {
    const support::Outcome o = run(driver("no-such-driver"));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "") << "main must not run, and nothing is printed";
}

TEST(Startup, NormalRunEndsCleanly) {
    const support::Outcome o = run(driver("dummy"));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "main ran\n");
}

// Start-up lets the screen saver run unless the program chose otherwise, and
// leaves the variable as the program had it, for its children too.
TEST(Startup, TheScreenSaverMayRunAndTheEnvironmentStaysTheProgramsOwn) {
    const struct {
        const char* what;
        environment env;
        const char* variable;
        const char* saver;
    } cases[] = {
        {"unset", {{{"SDL_VIDEODRIVER", "dummy"}}, {"SDL_VIDEO_ALLOW_SCREENSAVER"}}, "(unset)", "allowed"},
        {"1", {{{"SDL_VIDEODRIVER", "dummy"}, {"SDL_VIDEO_ALLOW_SCREENSAVER", "1"}}, {}}, "1", "allowed"},
        {"0", {{{"SDL_VIDEODRIVER", "dummy"}, {"SDL_VIDEO_ALLOW_SCREENSAVER", "0"}}, {}}, "0", "held off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("SDL_VIDEO_ALLOW_SCREENSAVER ") + c.what);
        const support::Outcome o = run(c.env, STARTUP_PROBE, {"--environment"});
        ASSERT_EQ(o.status, 0);
        EXPECT_NE(o.out.find(std::string("SDL_VIDEO_ALLOW_SCREENSAVER: ") + c.variable + "\n"), std::string::npos)
            << o.out;
        // SDL 1.2.15 has no call that tells; there the variable's value is all that shows.
        if (o.out.find("screen saver: not told by SDL 1.2.15") == std::string::npos) {
            EXPECT_NE(o.out.find(std::string("screen saver: ") + c.saver + "\n"), std::string::npos) << o.out;
        }
    }
}

// Without a display SDL gets the dummy driver, which opens no window; one the
// environment names does. Either way the variable stays as the program had it.
//
// Windows has a display whatever the environment says (Wine has one where
// it found an X server when it started): there the window of a program that
// names no driver is not checked. Its C library reads an empty variable as
// none.
TEST(Startup, TheVideoDriverStaysTheProgramsOwn) {
    const std::vector<std::string> no_display = {"DISPLAY", "WAYLAND_DISPLAY"};
#ifdef _WIN32
    const char* const empty = "(unset)";
    const char* const unnamed_window = nullptr;
#else
    const char* const empty = "";
    const char* const unnamed_window = "none";
#endif
    const struct {
        const char* what;
        environment env;
        const char* variable;
        const char* window;  // nullptr: not checked
    } cases[] = {
        {"SDL_VIDEODRIVER unset", {{}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}}, "(unset)", unnamed_window},
        {"SDL_VIDEODRIVER empty", {{{"SDL_VIDEODRIVER", ""}}, no_display}, empty, unnamed_window},
        {"SDL_VIDEODRIVER=dummy", {{{"SDL_VIDEODRIVER", "dummy"}}, no_display}, "dummy", "opened"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const support::Outcome o = run(c.env, STARTUP_PROBE, {"--environment"});
        ASSERT_EQ(o.status, 0);
        EXPECT_NE(o.out.find(std::string("SDL_VIDEODRIVER: ") + c.variable + "\n"), std::string::npos) << o.out;
        if (c.window) {
            EXPECT_NE(o.out.find(std::string("window: ") + c.window + "\n"), std::string::npos) << o.out;
        }
    }
}

// Statics of a user's file that use the environment, whether that file's
// statics are initialised before the environment's own (linked first, as with
// a static library) or after them (linked last, as with a shared one).
TEST(Startup, UserStaticsInEitherOrder) {
    const std::string canvas_out = "text drawn\n";
    const std::string screen_out = "window 100 x 100, drawn\ntimer ticked\n";
    const struct {
        const char* probe;
        const std::string& out;
    } cases[] = {
        {PROBE_STATIC_CANVAS, canvas_out},       {PROBE_STATIC_CANVAS_FIRST, canvas_out},
        {PROBE_STATIC_CANVAS_LAST, canvas_out},  {PROBE_STATIC_SCREEN, screen_out},
        {PROBE_STATIC_SCREEN_FIRST, screen_out}, {PROBE_STATIC_SCREEN_LAST, screen_out},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.probe);
        const support::Outcome normal = run(driver("dummy"), c.probe);
        EXPECT_EQ(normal.status, 0) << "139 is a crash at exit, e.g. a font closed after SDL_ttf ended";
        EXPECT_EQ(normal.out, c.out) << "stdout is flushed at exit";
        const support::Outcome failing = run(driver("no-such-driver"), c.probe);
        EXPECT_EQ(failing.status, 1) << "no user static runs before SDL has started";
        EXPECT_EQ(failing.out, "");
    }
}

}  // namespace
