// Start-up before main and shut-down at exit, seen from outside the process.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

struct outcome {
    int status;
    std::string out;
};

outcome run(const std::string& env, const std::string& probe = STARTUP_PROBE) {
    const std::string cmd = env + " " + probe + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    outcome o{-1, {}};
    if (!p) return o;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) o.out += buf;
    const int st = pclose(p);
    o.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return o;
}

TEST(Startup, FailingVideoEndsTheProcessBeforeMain) {
    const outcome o = run("SDL_VIDEODRIVER=no-such-driver");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "") << "main must not run, and nothing is printed";
}

TEST(Startup, NormalRunEndsCleanly) {
    const outcome o = run("SDL_VIDEODRIVER=dummy");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "main ran\n");
}

// Start-up lets the screen saver run unless the program chose otherwise, and
// leaves the variable as the program had it, for its children too.
TEST(Startup, TheScreenSaverMayRunAndTheEnvironmentStaysTheProgramsOwn) {
    const std::string probe = std::string(STARTUP_PROBE) + " --environment";
    const struct {
        const char* env;
        const char* variable;
        const char* saver;
    } cases[] = {
        {"env -u SDL_VIDEO_ALLOW_SCREENSAVER", "(unset)", "allowed"},
        {"SDL_VIDEO_ALLOW_SCREENSAVER=1", "1", "allowed"},
        {"SDL_VIDEO_ALLOW_SCREENSAVER=0", "0", "held off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env);
        const outcome o = run(std::string(c.env) + " SDL_VIDEODRIVER=dummy", probe);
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
TEST(Startup, TheVideoDriverStaysTheProgramsOwn) {
    const std::string probe = std::string(STARTUP_PROBE) + " --environment";
    const struct {
        const char* env;
        const char* variable;
        const char* window;
    } cases[] = {
        {"env -u SDL_VIDEODRIVER", "(unset)", "none"},
        {"SDL_VIDEODRIVER=", "", "none"},
        {"SDL_VIDEODRIVER=dummy", "dummy", "opened"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env);
        const outcome o = run(std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + c.env, probe);
        ASSERT_EQ(o.status, 0);
        EXPECT_NE(o.out.find(std::string("SDL_VIDEODRIVER: ") + c.variable + "\n"), std::string::npos) << o.out;
        EXPECT_NE(o.out.find(std::string("window: ") + c.window + "\n"), std::string::npos) << o.out;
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
        const outcome normal = run("SDL_VIDEODRIVER=dummy", c.probe);
        EXPECT_EQ(normal.status, 0) << "139 is a crash at exit, e.g. a font closed after SDL_ttf ended";
        EXPECT_EQ(normal.out, c.out) << "stdout is flushed at exit";
        const outcome failing = run("SDL_VIDEODRIVER=no-such-driver", c.probe);
        EXPECT_EQ(failing.status, 1) << "no user static runs before SDL has started";
        EXPECT_EQ(failing.out, "");
    }
}

}  // namespace
