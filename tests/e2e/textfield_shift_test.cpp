// Shift in a text field with real keys, typed by xdotool: the field takes
// it from the keyboard's state with each key, so a field that Shift+Tab left
// before Shift was released, and one that Shift+Tab entered with Shift still
// down, both see Shift as it is.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "server_suite.hpp"
#include "x11session.hpp"

using namespace e2e;

namespace {

class TextFieldShift : public ServerSuite {};

TEST_F(TextFieldShift, FollowsTheKeyboardAcrossShiftTab) {
    const struct {
        const char* what;
        std::vector<std::string> commands;  // xdotool's, after "abcd" was typed into the first field
        const char* want;
    } cases[] = {
        {"left by Shift+Tab, back by Tab: Home moves",
         {"keydown", "shift", "key", "Tab", "keyup", "shift", "key", "Tab", "key", "Home"},
         "field abcd caret 0 selection 0..0"},
        {"left by Shift+Tab, back by Tab: Left moves",
         {"keydown", "shift", "key", "Tab", "keyup", "shift", "key", "Tab", "key", "Left"},
         "field abcd caret 3 selection 3..3"},
        {"entered by Shift+Tab with Shift down: Left selects",
         {"key", "Tab", "keydown", "shift", "key", "Tab", "key", "Left", "keyup", "shift"},
         "field abcd caret 3 selection 3..4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        demo probe(*server, TEXTFIELD_SHIFT_PROBE, ::testing::TempDir());
        std::string why;
        ASSERT_TRUE(probe.started(&why)) << why;
        ASSERT_TRUE(probe.wait_for("ready", 1, 20000)) << probe.output();
        // With no window manager the keyboard goes where the pointer is; the
        // pointer stays off both fields.
        ASSERT_EQ(server->xdotool({"mousemove", "--window", probe.window(), "300", "10"}).status, 0);
        std::vector<std::string> commands = {"key", "--clearmodifiers", "Tab", "a", "b", "c", "d"};
        commands.insert(commands.end(), c.commands.begin(), c.commands.end());
        commands.insert(commands.end(), {"key", "F12"});
        ASSERT_EQ(server->xdotool(commands).status, 0);
        ASSERT_TRUE(probe.wait_for("field ", 1, 20000)) << probe.output();
        const std::string out = probe.output();
        const std::size_t at = out.find("field ");
        EXPECT_EQ(out.substr(at, out.find('\n', at) - at), c.want) << out;
    }
}

}  // namespace
