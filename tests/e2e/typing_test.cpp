// Real keys under a Hungarian layout, typed by xdotool into a window that
// prints every key code it gets. Each key gives the same codes whatever
// SDL 1.2 the program runs on: the codes SDL 1.2.15 gives, characters
// beyond the layout (xdotool maps them onto a spare key for the moment)
// included.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "graphics.hpp"
#include "server_suite.hpp"
#include "x11session.hpp"

using namespace e2e;

namespace {

// The X server's own key repeat waits 60 s: SDL 1.2.15 tells its repeats
// from real presses by their timing alone, which a loaded machine upsets, so
// a held key gives the library's repeats only.
class Typing : public ServerSuite {
protected:
    static void SetUpTestSuite() { start_server({"-ardelay", "60000"}); }
};

// A key event as the probe prints it: its code and the modifiers held.
struct key_event {
    int code = 0, mods = 0;
    bool operator==(const key_event& o) const { return code == o.code && mods == o.mods; }
};

// The key events printed after `from` in the probe's output, in order.
std::vector<key_event> events_after(const std::string& out, std::size_t from) {
    std::vector<key_event> r;
    std::istringstream in(out.substr(from));
    std::string word;
    int n = 0;
    while (in >> word >> n) {
        if (word == "key") r.push_back({n, 0});
        if (word == "mods" && !r.empty()) r.back().mods = n;
    }
    return r;
}

std::vector<int> codes_of(const std::vector<key_event>& evs) {
    std::vector<int> r;
    for (const key_event& e : evs) r.push_back(e.code);
    return r;
}

std::string show(const std::vector<int>& v) {
    std::string s;
    for (const int c : v) s += std::to_string(c) + " ";
    return s;
}

std::string show(const std::vector<key_event>& v) {
    std::string s;
    for (const key_event& e : v) s += std::to_string(e.code) + "/" + std::to_string(e.mods) + " ";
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
    {"Ctrl+C", {"ctrl+c"}, {lctrl, 3, -lctrl, -99}},
    {"Ctrl+S", {"ctrl+s"}, {lctrl, 19, -lctrl, -115}},
    {"Ctrl+Z", {"ctrl+z"}, {lctrl, 26, -lctrl, -122}},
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
    // The probe's arguments: key repeat's delay and interval, or none.
    virtual std::vector<std::string> probe_args() const { return {}; }

    void SetUp() override {
        Typing::SetUp();
        if (HasFatalFailure()) return;
        demo_options opt;
        opt.args = probe_args();
        probe = std::make_unique<demo>(*server, TYPING_PROBE, ::testing::TempDir(), opt);
        std::string why;
        ASSERT_TRUE(probe->started(&why)) << why;
        ASSERT_TRUE(probe->wait_for("ready", 1, 20000)) << probe->output();
        // With no window manager the keyboard goes where the pointer is.
        ASSERT_EQ(server->xdotool({"mousemove", "--window", probe->window(), "10", "10"}).status, 0);
    }

    // The codes that xdotool's key arguments give, F12 left out: F12 closes
    // each row, and its release shows that every code before it is through.
    std::vector<int> type(std::vector<std::string> keys) {
        keys.insert(keys.begin(), {"key", "--clearmodifiers"});
        return codes_of(run(keys));
    }

    // The key events that a chain of xdotool commands gives, F12 left out.
    std::vector<key_event> run(std::vector<std::string> commands) {
        const std::size_t from = probe->output().size();
        commands.insert(commands.end(), {"key", "F12"});
        EXPECT_EQ(server->xdotool(commands).status, 0);
        if (!probe->wait_for("key " + std::to_string(-genv::key_f12), ++rows_, 20000)) {
            ADD_FAILURE() << "no F12 after " << probe->output().substr(from);
            return {};
        }
        std::vector<key_event> got = events_after(probe->output(), from);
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

constexpr int shift = genv::mod_shift, ctrl = genv::mod_ctrl, alt = genv::mod_alt, altgr_mod = genv::mod_altgr;

// The modifiers of each key event are the state after it: a modifier key's
// press holds itself, its release no longer.
TEST_F(TypingProbe, EachKeyEventTellsTheModifiersHeld) {
    const struct {
        const char* what;
        std::vector<std::string> keys;
        std::vector<key_event> want;
    } rows[] = {
        {"s", {"s"}, {{115, 0}, {-115, 0}}},
        {"Ctrl+S", {"ctrl+s"}, {{lctrl, ctrl}, {19, ctrl}, {-lctrl, 0}, {-115, 0}}},
        {"Shift+S", {"shift+s"}, {{lshift, shift}, {83, shift}, {-lshift, 0}, {-115, 0}}},
        {"Alt+x", {"alt+x"}, {{lalt, alt}, {120, alt}, {-lalt, 0}, {-120, 0}}},
        {"AltGr+Q, a backslash", {"ISO_Level3_Shift+q"}, {{altgr, altgr_mod}, {92, altgr_mod}, {-altgr, 0}, {-113, 0}}},
        {"Ctrl+Shift+A",
         {"ctrl+shift+a"},
         {{lctrl, ctrl}, {lshift, ctrl | shift}, {1, ctrl | shift}, {-lshift, ctrl}, {-lctrl, 0}, {-97, 0}}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<std::string> keys = r.keys;
        keys.insert(keys.begin(), {"key", "--clearmodifiers"});
        const std::vector<key_event> got = run(keys);
        EXPECT_EQ(got, r.want) << "got " << show(got);
    }
}

// Keys held down for a while, as a person holds them.
struct held {
    const char* what;
    std::vector<std::string> commands;  // xdotool's commands
    // The codes with each run of equal presses in a row cut to one press and
    // a count: {97, 5} for five presses of 97 in a row.
    std::vector<std::pair<int, int>> runs_wanted;
    bool repeating;  // with repeat on, each run of presses is at least 3 long
};

const held held_keys[] = {
    {"a held", {"keydown", "a", "sleep", "0.7", "keyup", "a"}, {{97, 1}, {-97, 1}}, true},
    {"Backspace held", {"keydown", "BackSpace", "sleep", "0.7", "keyup", "BackSpace"}, {{8, 1}, {-8, 1}}, true},
    {"Ctrl+S held: the repeats keep the control character",
     {"keydown", "ctrl", "keydown", "s", "sleep", "0.7", "keyup", "s", "keyup", "ctrl"},
     {{lctrl, 1}, {19, 1}, {-115, 1}, {-lctrl, 1}},
     true},
    {"a held, then s pressed: s repeats, a no longer",
     {"keydown", "a", "sleep", "0.7", "keydown", "s", "sleep", "0.7", "keyup", "s", "sleep", "0.4", "keyup", "a"},
     {{97, 1}, {115, 1}, {-115, 1}, {-97, 1}},
     true},
    {"Shift held alone does not repeat",
     {"keydown", "shift", "sleep", "0.7", "keyup", "shift"},
     {{lshift, 1}, {-lshift, 1}},
     false},
};

// Runs of equal codes in a row, each with its length.
std::vector<std::pair<int, int>> runs_of(const std::vector<int>& codes) {
    std::vector<std::pair<int, int>> r;
    for (const int c : codes) {
        if (!r.empty() && r.back().first == c)
            ++r.back().second;
        else
            r.push_back({c, 1});
    }
    return r;
}

// With repeat on, each run of a press that repeats must be at least 3
// long and is then counted as one; with it off every run must be one long.
void check_held(const held& h, const std::vector<int>& got, bool repeat_on) {
    std::vector<std::pair<int, int>> runs = runs_of(got);
    bool long_enough = true;
    for (auto& run : runs) {
        if (repeat_on && h.repeating && run.first > 0 && !is_modifier(run.first)) {
            long_enough = long_enough && run.second >= 3;
            run.second = 1;
        }
    }
    EXPECT_EQ(runs, h.runs_wanted) << "got " << show(got);
    EXPECT_TRUE(long_enough) << "a held key gave fewer than 3 presses: " << show(got);
}

// Without key repeat a held key gives one press and one release.
TEST_F(TypingProbe, AHeldKeyGivesOnePressWithoutRepeat) {
    for (const held& h : held_keys) {
        SCOPED_TRACE(h.what);
        check_held(h, codes_of(run(h.commands)), false);
    }
}

class RepeatingProbe : public TypingProbe {
protected:
    std::vector<std::string> probe_args() const override { return {"150", "40"}; }
};

// With key repeat on, a held key repeats its press, the newest key alone,
// and the repeats carry the modifiers of the press.
TEST_F(RepeatingProbe, AHeldKeyRepeatsItsPress) {
    for (const held& h : held_keys) {
        SCOPED_TRACE(h.what);
        const std::vector<key_event> got = run(h.commands);
        check_held(h, codes_of(got), true);
        for (const key_event& e : got)
            if (e.code == 19) {
                EXPECT_EQ(e.mods, ctrl) << "a repeat of Ctrl+S without Ctrl: " << show(got);
            }
    }
}

// When the window loses the focus to another window, SDL releases the keys
// held (either SDL) and the repeat ends with it, though the key is still
// down; its real release goes to the other window.
TEST_F(RepeatingProbe, TheFocusLossEndsTheRepeat) {
    demo other(*server, TYPING_PROBE, ::testing::TempDir());
    std::string why;
    ASSERT_TRUE(other.started(&why)) << why;
    ASSERT_TRUE(other.wait_for("ready", 1, 20000)) << other.output();
    const std::vector<int> got =
        codes_of(run({"windowfocus", "--sync", probe->window(), "keydown", "a", "sleep", "0.5", "windowfocus", "--sync",
                      other.window(), "sleep", "0.7", "keyup", "a", "windowfocus", "--sync", probe->window()}));
    const held h{"a held while the focus goes", {}, {{97, 1}, {-97, 1}}, true};
    check_held(h, got, true);
}

// While a key repeats the wait wakes for each repeat and sleeps between
// them; once it is released the wait sleeps until input comes, as with
// repeat off.
TEST_F(RepeatingProbe, TheWaitSleepsBetweenRepeatsAndAfterThem) {
    const long hz = ::sysconf(_SC_CLK_TCK);
    const long start = cpu_ticks(probe->pid());
    const pid_t typist = server->xdotool_async({"keydown", "a", "sleep", "3", "keyup", "a"});
    ASSERT_GT(typist, 0);
    int status = 0;
    ASSERT_TRUE(reap(typist, 20000, &status));
    ASSERT_TRUE(probe->wait_for("key -97", 1, 20000)) << probe->output();
    const long held = cpu_ticks(probe->pid()) - start;
    const std::size_t repeats = events_after(probe->output(), probe->output().find("ready\n") + 6).size();
    sleep_ms(5000);
    const long idle = cpu_ticks(probe->pid()) - start - held;
    ASSERT_GE(start, 0);
    std::cout << "a held for 3 s: " << repeats << " key events, " << held << " clock ticks (" << hz
              << " a second); then " << idle << " clock ticks in 5 idle seconds" << std::endl;
    EXPECT_GE(repeats, 20u) << "a key held for 3 s with repeats every 40 ms";
    EXPECT_LE(held, hz / 10 * 3) << "more than a tenth of a core while the key was held";
    EXPECT_LE(idle, 1) << "processor time after the repeat ended";
}

}  // namespace
