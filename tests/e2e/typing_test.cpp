// Real keys under a Hungarian layout, typed by xdotool into a window that
// prints every key code it gets. Each key gives the same codes whatever
// SDL 1.2 the program runs on: the codes SDL 1.2.15 gives, characters
// beyond the layout (xdotool maps them onto a spare key for the moment)
// included.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "graphics.hpp"
#include "server_suite.hpp"
#include "x11session.hpp"

using namespace e2e;

namespace {

class Typing : public ServerSuite {};

// The codes printed after `from` in the probe's output, in order.
std::vector<int> codes_after(const std::string& out, std::size_t from) {
    std::vector<int> r;
    std::istringstream in(out.substr(from));
    std::string word;
    int code = 0;
    while (in >> word >> code)
        if (word == "key") r.push_back(code);
    return r;
}

std::string show(const std::vector<int>& v) {
    std::string s;
    for (const int c : v) s += std::to_string(c) + " ";
    return s;
}

constexpr int lshift = genv::key_lshift, lctrl = genv::key_lctrl, lalt = genv::key_lalt;
constexpr int numl = genv::key_numl, capsl = genv::key_capsl;
// The level-three shift (AltGr): SDL 1.2 has no code of its own for it and gives its key value.
constexpr int altgr = 313;
// The keypad keys' SDL key values, which their releases give.
constexpr int kp1 = 257, kp_multiply = 268, kp_plus = 270, kp_enter = 271;

// xdotool releases the modifiers before the key. A lock key gives a press
// when its lock goes on and a release when it goes off. A dead key gives
// nothing, and the key that ends it the composed character with no
// release; a dead key that composes with nothing gives nothing at all.
struct typed {
    const char* what;
    std::vector<std::string> keys;  // xdotool's arguments after "key"
    std::vector<int> want;          // the codes, presses and releases
};

const typed keys_of_the_layout[] = {
    {"a letter", {"a"}, {97, -97}},
    {"a capital", {"shift+a"}, {lshift, 65, -lshift, -97}},
    {"o double acute", {"odoubleacute"}, {245, -245}},
    {"O double acute", {"shift+odoubleacute"}, {lshift, 213, -lshift, -245}},
    {"Enter", {"Return"}, {13, -13}},
    {"Shift+Enter", {"shift+Return"}, {lshift, 13, -lshift, -13}},
    {"Ctrl+A", {"ctrl+a"}, {lctrl, 1, -lctrl, -97}},
    {"Ctrl+3", {"ctrl+3"}, {lctrl, 27, -lctrl, -51}},
    {"Ctrl+8", {"ctrl+8"}, {lctrl, 127, -lctrl, -56}},
    {"Alt+x", {"alt+x"}, {lalt, 120, -lalt, -120}},
    {"AltGr+U, the euro sign", {"ISO_Level3_Shift+u"}, {altgr, 128, -altgr, -117}},
    {"AltGr+Q, a backslash", {"ISO_Level3_Shift+q"}, {altgr, 92, -altgr, -113}},
    {"keypad plus", {"KP_Add"}, {43, -kp_plus}},
    {"keypad times", {"KP_Multiply"}, {42, -kp_multiply}},
    {"keypad Enter", {"KP_Enter"}, {13, -kp_enter}},
    {"keypad 1 without Num Lock", {"KP_End"}, {kp1, -kp1}},
    {"keypad 1 with Num Lock", {"Num_Lock", "KP_1", "Num_Lock"}, {numl, -numl, 49, -kp1, numl}},
    {"Caps Lock on and off", {"Caps_Lock", "a", "Caps_Lock"}, {capsl, 65, -97, -capsl}},
    {"Ctrl+2", {"ctrl+2"}, {lctrl, 50, -lctrl, -50}},
    {"Ctrl+space", {"ctrl+space"}, {lctrl, 32, -lctrl, -32}},
    {"Ctrl+slash", {"ctrl+shift+6"}, {lctrl, lshift, 31, -lshift, -lctrl, -54}},
    {"Ctrl+o double acute", {"ctrl+odoubleacute"}, {lctrl, 245, -lctrl, -245}},
    {"Ctrl+Shift+A", {"ctrl+shift+a"}, {lctrl, lshift, 1, -lshift, -lctrl, -97}},
    {"e acute, with the dead key", {"dead_acute", "e"}, {altgr, -altgr, 233}},
    {"a dead key twice", {"dead_acute", "dead_acute"}, {altgr, -altgr, altgr, 180, -altgr}},
    {"a dead key and a key it does not compose with", {"dead_acute", "x"}, {altgr, -altgr}},
    {"Escape", {"Escape"}, {27, -27}},
    {"Tab and Shift+Tab", {"Tab", "shift+Tab"}, {9, -9, lshift, 9, -lshift, -9}},
    {"Backspace and Delete", {"BackSpace", "Delete"}, {8, -8, genv::key_delete, -genv::key_delete}},
    {"the Windows key", {"Super_L"}, {genv::key_lwin, -genv::key_lwin}},
    {"the menu key", {"Menu"}, {genv::key_menu, -genv::key_menu}},
};

// Characters that xdotool types with AltGr or on a key it maps for the
// moment. Which key that is, and so what its release gives, is xdotool's
// choice: only the characters count.
struct character {
    const char* what;
    const char* keysym;
    int code;
};

const character characters[] = {
    {"en dash", "endash", 150},
    {"em dash", "emdash", 151},
    {"low double quote", "doublelowquotemark", 132},
    {"left double quote", "leftdoublequotemark", 147},
    {"ellipsis", "ellipsis", 133},
    {"trade mark", "trademark", 153},
    {"dagger", "dagger", 134},
    {"bullet", "enfilledcircbullet", 149},
    {"per mille", "permille", 137},
    {"euro sign", "EuroSign", 128},
    {"outside the code page: katakana A", "kana_A", 0x30A2},
    {"outside the code page: Greek alpha", "Greek_alpha", 0x3B1},
};

bool is_modifier(int code) { return (lshift <= code && code <= genv::key_ralt) || code == altgr; }

class TypingProbe : public Typing {
protected:
    void SetUp() override {
        Typing::SetUp();
        if (HasFatalFailure()) return;
        probe = std::make_unique<demo>(*server, TYPING_PROBE, ::testing::TempDir());
        std::string why;
        ASSERT_TRUE(probe->started(&why)) << why;
        ASSERT_TRUE(probe->wait_for("ready", 1, 20000)) << probe->output();
        // With no window manager the keyboard goes where the pointer is.
        ASSERT_EQ(server->xdotool({"mousemove", "--window", probe->window(), "10", "10"}).status, 0);
    }

    // The codes that xdotool's key arguments give, F12 left out: F12 closes
    // each row, and its release shows that every code before it is through.
    std::vector<int> type(std::vector<std::string> keys) {
        const std::size_t from = probe->output().size();
        keys.insert(keys.begin(), {"key", "--clearmodifiers"});
        keys.push_back("F12");
        EXPECT_EQ(server->xdotool(keys).status, 0);
        if (!probe->wait_for("key " + std::to_string(-genv::key_f12), ++rows_, 20000)) {
            ADD_FAILURE() << "no F12 after " << probe->output().substr(from);
            return {};
        }
        std::vector<int> got = codes_after(probe->output(), from);
        got.resize(got.size() - 2);
        return got;
    }

    std::unique_ptr<demo> probe;
    int rows_ = 0;
};

TEST_F(TypingProbe, EveryKeyGivesSdl1215sCodes) {
    for (const typed& r : keys_of_the_layout) {
        SCOPED_TRACE(r.what);
        const std::vector<int> got = type(r.keys);
        EXPECT_EQ(got, r.want) << "got " << show(got);
    }
}

TEST_F(TypingProbe, EveryCharacterGivesItsCode) {
    for (const character& c : characters) {
        SCOPED_TRACE(c.what);
        std::vector<int> got = type({c.keysym});
        got.erase(std::remove_if(got.begin(), got.end(), [](int code) { return code < 0 || is_modifier(code); }),
                  got.end());
        EXPECT_EQ(got, std::vector<int>{c.code}) << "got " << show(got);
    }
}

}  // namespace
