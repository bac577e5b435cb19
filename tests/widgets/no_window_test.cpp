// Form::run and the documented loop with no window, in a program of their
// own: they end at once, after what is queued, and wait while a timer runs.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support.hpp"

namespace {

TEST(NoWindow, TheRunAndTheLoopEndAtOnce) {
    const std::vector<std::pair<std::string, std::string>> dummy = {{"SDL_VIDEODRIVER", "dummy"}};
    const struct {
        const char* what;
        const char* mode;
        std::vector<std::pair<std::string, std::string>> set;
        std::vector<std::string> unset;
        const char* want;
    } cases[] = {
        {"no window asked for",
         "never-open",
         dummy,
         {},
         "run returned after 0 events, 0 ticks\nloop ended after 0 events\ngin: false\n"},
        {"the queued keys first",
         "queued",
         dummy,
         {},
         "run returned after 4 events, 0 ticks\nloop ended after 0 events\ngin: false\n"},
        {"the timer running: the run waits for a tick",
         "timer",
         dummy,
         {},
         "run returned after 1 events, 1 ticks\nloop ended after 0 events\ngin: false\n"},
#ifndef _WIN32
        // With no display SDL runs its dummy driver, which shows no window: open fails.
        {"no display, open's false left unchecked",
         "ignore-open",
         {},
         {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
         "open: false\nrun returned after 0 events, 0 ticks\nloop ended after 0 events\ngin: false\n"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const support::Outcome o = support::run_program(NO_WINDOW_PROBE, {c.mode}, c.set, c.unset);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.out, c.want);
    }
}

}  // namespace
