// Key repeat and the modifier state of key events: the repeat's rules on a
// clock of the test's own, the modifiers the translator reports under
// either SDL, and both through the wait, with SDL's records pushed into its
// queue and short real delays that decide only on counts and order.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "graphics.hpp"
#include "keys.hpp"
#include "support.hpp"
#include "wait.hpp"

using namespace genv;

namespace {

// One key record as SDL hands it over.
struct rec {
    bool down;
    int sym;
    int mod = 0;
    Uint16 unicode = 0;
    Uint8 scan = 0;
};

SDL_Event sdl_event(const rec& r) {
    SDL_Event e{};
    e.key.type = r.down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = r.down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = r.scan;
    e.key.keysym.sym = static_cast<SDLKey>(r.sym);
    e.key.keysym.mod = static_cast<SDLMod>(r.mod);
    e.key.keysym.unicode = r.unicode;
    return e;
}

constexpr int lshift = KMOD_LSHIFT, lctrl = KMOD_LCTRL, lalt = KMOD_LALT;

const rec a_down{true, 'a', 0, 'a'}, a_up{false, 'a'};
const rec b_down{true, 'b', 0, 'b'}, b_up{false, 'b'};
const rec shift_down{true, SDLK_LSHIFT}, shift_up{false, SDLK_LSHIFT};

// ---- The repeat's rules, on the test's clock ------------------------------

// At `at` ms: a key record, or the window's loss of the focus (no record).
struct step {
    int at;
    bool focus_lost;
    rec r;
};
step at(int ms, const rec& r) { return {ms, false, r}; }
step focus_lost(int ms) { return {ms, true, {}}; }

struct repeat_case {
    const char* what;
    int delay, interval;
    std::vector<step> steps;
    std::vector<std::pair<int, int>> want;  // the repeats: when, and the code
};

// Runs the steps on a clock that advances one ms at a time and, after the
// records of each ms, takes every repeat that is due: the model of a wait
// that wakes on time.
std::vector<std::pair<int, int>> repeats_of(const repeat_case& c, int until) {
    detail::key_translator t(false);
    detail::key_repeat r;
    r.set(c.delay, c.interval);
    std::vector<std::pair<int, int>> got;
    std::size_t next = 0;
    for (int now = 0; now <= until; ++now) {
        for (; next < c.steps.size() && c.steps[next].at == now; ++next) {
            const step& s = c.steps[next];
            if (s.focus_lost) {
                r.stop();
                continue;
            }
            const SDL_Event e = sdl_event(s.r);
            const int code = t.code(e.key);
            r.record(t, s.r.down, code, static_cast<Uint32>(now));
        }
        int mods = 0;
        while (const int code = r.take(static_cast<Uint32>(now), &mods)) got.push_back({now, code});
    }
    return got;
}

TEST(KeyRepeat, ARepeatFollowsTheRulesOfTheClock) {
    const repeat_case cases[] = {
        {"off", 0, 50, {at(0, a_down), at(1000, a_up)}, {}},
        {"a held: after the delay, then every interval, until its release",
         300,
         50,
         {at(0, a_down), at(460, a_up)},
         {{300, 'a'}, {350, 'a'}, {400, 'a'}, {450, 'a'}}},
        {"released right before the first repeat", 300, 50, {at(0, a_down), at(299, a_up)}, {}},
        {"the newest key repeats, the one held before stops",
         300,
         50,
         {at(0, a_down), at(320, b_down), at(700, b_up), at(800, a_up)},
         {{300, 'a'}, {620, 'b'}, {670, 'b'}}},
        {"another key's release leaves the repeat alone",
         300,
         50,
         {at(0, b_down), at(10, a_down), at(20, b_up), at(380, a_up)},
         {{310, 'a'}, {360, 'a'}}},
        {"a modifier's press stops it", 300, 50, {at(0, a_down), at(320, shift_down), at(900, shift_up)}, {{300, 'a'}}},
        {"a modifier's release stops it, and the repeat kept the shifted code",
         300,
         50,
         {at(0, shift_down), at(10, {true, 'a', lshift, 'A'}), at(400, shift_up), at(900, a_up)},
         {{310, 'A'}, {360, 'A'}}},
        {"a modifier alone never repeats", 100, 50, {at(0, shift_down), at(1000, shift_up)}, {}},
        {"nor a lock key",
         100,
         50,
         {at(0, {true, SDLK_CAPSLOCK}), at(1000, {false, SDLK_CAPSLOCK}), at(1100, {true, SDLK_NUMLOCK})},
         {}},
        {"a character of no key, which has no release, does not repeat", 100, 50, {at(0, {true, 0, 0, 0xE9})}, {}},
        {"a press that gives no event does not repeat", 100, 50, {at(0, {true, 185})}, {}},
        {"Ctrl+A repeats its control character",
         100,
         50,
         {at(0, {true, SDLK_LCTRL}), at(5, {true, 'a', lctrl, 1}), at(200, a_up)},
         {{105, 1}, {155, 1}}},
        {"a special key repeats its own code",
         100,
         40,
         {at(0, {true, SDLK_LEFT}), at(190, {false, SDLK_LEFT})},
         {{100, key_left}, {140, key_left}, {180, key_left}}},
        {"the loss of the focus stops it", 300, 50, {at(0, a_down), focus_lost(320), at(900, a_up)}, {{300, 'a'}}},
        {"an interval of 0 counts as 1 ms", 10, 0, {at(0, a_down), at(13, a_up)}, {{10, 'a'}, {11, 'a'}, {12, 'a'}}},
    };
    for (const repeat_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(repeats_of(c, 1200), c.want);
    }
}

// A wait that comes late gets one repeat, not the ones it missed, and the
// next one an interval later; turning repeat off stops a key held now.
TEST(KeyRepeat, ALateTakeGetsOneRepeatAndTurningOffStopsIt) {
    detail::key_translator t(false);
    detail::key_repeat r;
    EXPECT_EQ(r.due_in(0), -1) << "off by default";
    r.set(300, 50);
    const SDL_Event a = sdl_event(a_down);
    r.record(t, true, t.code(a.key), 0);
    EXPECT_EQ(r.due_in(0), 300);
    EXPECT_EQ(r.due_in(299), 1);
    int mods = -1;
    EXPECT_EQ(r.take(299, &mods), 0) << "not yet due";
    EXPECT_EQ(r.take(1000, &mods), 'a');
    EXPECT_EQ(mods, 0);
    EXPECT_EQ(r.take(1000, &mods), 0) << "the missed repeats do not pile up";
    EXPECT_EQ(r.due_in(1000), 50);
    EXPECT_EQ(r.take(1050, &mods), 'a');
    r.set(0, 0);
    EXPECT_EQ(r.due_in(1100), -1);
    EXPECT_EQ(r.take(5000, &mods), 0);
}

// Over SDL2 the translator knows the keys by SDL2's own records: the menu
// key, which sdl12-compat gives no key value, repeats; the key that ends a
// dead key does not (its release gives no event, as under SDL 1.2.15,
// where the composed character comes with no key at all).
TEST(KeyRepeat, OverSdl2WhatRepeatsIsWhatRepeatsUnderSdl1215) {
    struct sdl2_rec {
        bool down;
        int scancode;  // 0 for a text
        int mod;
        const char* text;
    };
    const struct {
        const char* what;
        std::vector<sdl2_rec> sdl2;
        std::vector<rec> recs;
        std::vector<bool> repeats;  // for each record that is a press
    } rows[] = {
        {"the menu key", {{true, 101, 0, nullptr}}, {{true, 0}}, {true}},
        {"a letter", {{true, 4, 0, nullptr}, {true, 0, 0, "a"}}, {{true, 'a', 0, 'a', 38}}, {true}},
        {"the Windows key", {{true, 227, KMOD_LMETA, nullptr}}, {{true, SDLK_LMETA, KMOD_LMETA, 0, 133}}, {false}},
        {"dead acute (AltGr+9), then e",
         {{true, 230, KMOD_RALT, nullptr},
          {true, 38, KMOD_RALT, nullptr},
          {false, 38, KMOD_RALT, nullptr},
          {false, 230, 0, nullptr},
          {true, 8, 0, nullptr},
          {true, 0, 0, "\xC3\xA9"}},
         {{true, SDLK_RALT, KMOD_RALT, 0, 108},
          {true, '9', KMOD_RALT, 0, 18},
          {false, '9', KMOD_RALT, 0, 18},
          {false, SDLK_RALT, 0, 0, 108},
          {true, 'e', 0, 0xE9, 26}},
         {false, false, false}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        detail::sdl2_keys sdl2;
        for (const sdl2_rec& r : row.sdl2)
            if (r.text)
                sdl2.text_event(r.text, r.mod);
            else
                sdl2.key_event(r.down, r.scancode, r.mod, false);
        detail::key_translator t(true, &sdl2, nullptr);
        std::vector<bool> got;
        for (const rec& r : row.recs) {
            const SDL_Event e = sdl_event(r);
            t.code(e.key);
            if (r.down) got.push_back(t.repeats());
        }
        EXPECT_EQ(got, row.repeats);
    }
}

// ---- The modifiers ---------------------------------------------------------

// The right Alt key of a layout that makes it AltGr, or a plain Alt.
class right_alt_map final : public detail::keyboard_map {
public:
    explicit right_alt_map(bool level3) : level3_(level3) {}
    int key_value(int) const override { return -1; }
    int control_char(int, int) const override { return -2; }
    bool right_alt_is_level3() const override { return level3_; }

private:
    bool level3_;
};

constexpr int shift = mod_shift, ctrl = mod_ctrl, alt = mod_alt, altgr = mod_altgr;

struct mods_session {
    const char* what;
    bool over_sdl2;
    bool right_alt_is_altgr;
    std::vector<rec> recs;
    std::vector<int> want;  // the modifiers after each record
};

// SDL 1.2.15 gives a modifier key's press the state before it, SDL2 the
// state after it; both give the state after a release. The same keys give
// the same bits under either.
const mods_session mods_sessions[] = {
    {"Ctrl+S",
     false,
     false,
     {{true, SDLK_LCTRL}, {true, 's', lctrl, 19}, {false, SDLK_LCTRL}, {false, 's'}},
     {ctrl, ctrl, 0, 0}},
    {"Ctrl+S",
     true,
     true,
     {{true, SDLK_LCTRL, lctrl}, {true, 's', lctrl, 's'}, {false, SDLK_LCTRL}, {false, 's'}},
     {ctrl, ctrl, 0, 0}},
    {"s", false, false, {{true, 's', 0, 's'}, {false, 's'}}, {0, 0}},
    {"right Shift, then left Shift released while right still held",
     false,
     false,
     {{true, SDLK_RSHIFT}, {true, SDLK_LSHIFT, KMOD_RSHIFT}, {false, SDLK_LSHIFT, KMOD_RSHIFT}, {false, SDLK_RSHIFT}},
     {shift, shift, shift, 0}},
    {"Ctrl+Shift+A",
     true,
     true,
     {{true, SDLK_LCTRL, lctrl}, {true, SDLK_LSHIFT, lctrl | lshift}, {true, 'a', lctrl | lshift, 'a'}},
     {ctrl, ctrl | shift, ctrl | shift}},
    {"Alt+x", false, false, {{true, SDLK_LALT}, {true, 'x', lalt, 'x'}, {false, SDLK_LALT}}, {alt, alt, 0}},
    {"Alt+x", true, true, {{true, SDLK_LALT, lalt}, {true, 'x', lalt, 'x'}, {false, SDLK_LALT}}, {alt, alt, 0}},
    {"AltGr+q, AltGr as SDL 1.2.15's SDLK_MODE",
     false,
     false,
     {{true, SDLK_MODE}, {true, 'q', KMOD_MODE, '\\'}, {false, SDLK_MODE}},
     {altgr, altgr, 0}},
    {"AltGr+q, AltGr as SDL2's right Alt",
     true,
     true,
     {{true, SDLK_RALT, KMOD_RALT}, {true, 'q', KMOD_RALT, '\\'}, {false, SDLK_RALT}},
     {altgr, altgr, 0}},
    {"AltGr+q, a key of SDL2's own for the third level", true, false, {{true, 'q', KMOD_MODE, '\\'}}, {altgr}},
    {"a plain right Alt under SDL 1.2.15",
     false,
     false,
     {{true, SDLK_RALT}, {true, 'x', KMOD_RALT, 'x'}, {false, SDLK_RALT}},
     {alt, alt, 0}},
    {"a plain right Alt over SDL2",
     true,
     false,
     {{true, SDLK_RALT, KMOD_RALT}, {true, 'x', KMOD_RALT, 'x'}, {false, SDLK_RALT}},
     {alt, alt, 0}},
    {"Caps Lock and Num Lock are no modifiers here",
     false,
     false,
     {{true, SDLK_CAPSLOCK}, {true, 'a', KMOD_CAPS | KMOD_NUM, 'A'}},
     {0, 0}},
};

TEST(Modifiers, EachKeyRecordGivesTheStateAfterIt) {
    for (const mods_session& s : mods_sessions) {
        SCOPED_TRACE(std::string(s.what) + (s.over_sdl2 ? ", over SDL2" : ", SDL 1.2"));
        const right_alt_map map(s.right_alt_is_altgr);
        detail::key_translator t(s.over_sdl2, nullptr, &map);
        std::vector<int> got;
        for (const rec& r : s.recs) {
            const SDL_Event e = sdl_event(r);
            t.code(e.key);
            got.push_back(t.modifiers());
        }
        EXPECT_EQ(got, s.want);
    }
}

// ---- Through the wait --------------------------------------------------------

void push(const rec& r) {
    SDL_Event e = sdl_event(r);
    ASSERT_EQ(SDL_PushEvent(&e), 0) << SDL_GetError();
}

std::string show(const event& e) { return kit::describe(e); }

class Wait : public ::testing::Test {
protected:
    void SetUp() override {
        event ev;
        while (gin.poll_event(ev)) {
        }
    }
    void TearDown() override {
        gin.key_repeat(0, 0);
        gin.timer(0);
        detail::before_sleep = nullptr;
        event ev;
        while (gin.poll_event(ev)) {
        }
    }
    // The next event; a timer started as a watchdog ends a wait that never wakes.
    static event next() {
        event ev;
        gin >> ev;
        return ev;
    }
    // The events that come within about `ms` ms, read without blocking.
    static std::vector<event> within(int ms) {
        std::vector<event> got;
        const Uint32 end = SDL_GetTicks() + static_cast<Uint32>(ms);
        while (static_cast<Sint32>(end - SDL_GetTicks()) > 0) {
            event ev;
            while (gin.poll_event(ev)) got.push_back(ev);
            SDL_Delay(5);
        }
        return got;
    }
};

event key_ev(int code) { return {code, 0, 0, 0, 0, ev_key}; }

#define EXPECT_EVENT(got, want) \
    EXPECT_TRUE(kit::same_event(got, want)) << "expected " << show(want) << ", got " << show(got)

// A held key repeats its press with no release in between, one release at
// the end, and nothing after it. The wait sleeps for the repeats: a
// timer event, which comes only after two seconds, would show a wait that did not wake.
TEST_F(Wait, AHeldKeyRepeatsItsPressUntilItsRelease) {
    gin.key_repeat(30, 10);
    gin.timer(2000);
    push({true, 'a', lshift, 'A'});
    EXPECT_EVENT(next(), key_ev('A'));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("repeat " + std::to_string(i + 1));
        EXPECT_EVENT(next(), key_ev('A'));
        EXPECT_EQ(gin.modifiers(), mod_shift);
    }
    push({false, 'a', lshift});
    EXPECT_EVENT(next(), key_ev(-'a'));
    for (const event& e : within(100)) ADD_FAILURE() << "after the release: " << show(e);
}

TEST_F(Wait, WithoutRepeatAHeldKeyGivesOnePress) {
    gin.key_repeat(0, 0);
    push(a_down);
    EXPECT_EVENT(next(), key_ev('a'));
    for (const event& e : within(100)) ADD_FAILURE() << "a held key without repeat gave " << show(e);
    push(a_up);
    EXPECT_EVENT(next(), key_ev(-'a'));
}

// Events that were there when a repeat fell due come before it; the loss
// of the focus stops the repeat.
TEST_F(Wait, QueuedEventsComeBeforeARepeatAndTheFocusLossStopsIt) {
    gin.key_repeat(20, 10);
    gin.timer(2000);
    push(a_down);
    EXPECT_EVENT(next(), key_ev('a'));
    SDL_Delay(40);  // past the delay
    SDL_Event m = sdlev::motion(5, 6, 0);
    ASSERT_EQ(SDL_PushEvent(&m), 0);
    EXPECT_EVENT(next(), (event{0, 5, 6, 0, 0, ev_mouse}));
    EXPECT_EVENT(next(), key_ev('a'));
    SDL_Event lost{};
    lost.active.type = SDL_ACTIVEEVENT;
    lost.active.gain = 0;
    lost.active.state = SDL_APPINPUTFOCUS;
    ASSERT_EQ(SDL_PushEvent(&lost), 0);
    for (const event& e : within(100)) ADD_FAILURE() << "after the focus was lost: " << show(e);
}

// The wait's sleep: no longer than the next repeat while a key repeats,
// and without a timeout otherwise, so an idle program uses no processor.
std::vector<int> timeouts;

void note_timeout(int timeout_ms) {
    timeouts.push_back(timeout_ms);
    SDL_Event e = sdlev::motion(1, 1, 0);
    SDL_PushEvent(&e);
    gin.wake();
}

TEST_F(Wait, ItSleepsNoLongerThanTheNextRepeatAndOnlyWhileAKeyRepeats) {
    gin.key_repeat(500, 100);
    const struct {
        const char* what;
        std::vector<rec> records;
        bool repeating;
    } rows[] = {
        {"no key held", {}, false},
        {"a held", {a_down}, true},
        {"a released", {a_up}, false},
        {"Shift held", {shift_down}, false},
        {"Shift and a held", {{true, 'a', lshift, 'A'}}, true},
        {"Shift released", {shift_up}, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        for (const rec& k : r.records) {
            push(k);
            next();
        }
        timeouts.clear();
        detail::before_sleep = note_timeout;
        const event ev = next();
        detail::before_sleep = nullptr;
        EXPECT_EVENT(ev, (event{0, 1, 1, 0, 0, ev_mouse}));
        ASSERT_FALSE(timeouts.empty()) << "the wait never slept";
        const int t = timeouts.front();
        if (r.repeating)
            EXPECT_TRUE(t > 0 && t <= 500) << "slept with timeout " << t;
        else
            EXPECT_EQ(t, -1);
    }
}

// Through the wait the modifiers are those of the last key event; other
// events leave them as they are.
TEST_F(Wait, ModifiersAreThoseOfTheLastKeyEvent) {
    EXPECT_EQ(gin.modifiers(), 0);
    const bool over_sdl2 = detail::sdl_over_sdl2();
    const int held_ctrl = over_sdl2 ? lctrl : 0;  // each SDL's own record of the press
    const struct {
        const char* what;
        rec r;
        int code, mods;
    } rows[] = {
        {"Ctrl pressed", {true, SDLK_LCTRL, held_ctrl}, key_lctrl, ctrl},
        {"Ctrl+S", {true, 's', lctrl, static_cast<Uint16>(over_sdl2 ? 's' : 19)}, 19, ctrl},
        {"s released", {false, 's', lctrl}, -'s', ctrl},
        {"Ctrl released", {false, SDLK_LCTRL}, -key_lctrl, 0},
        {"s", {true, 's', 0, 's'}, 's', 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        push(r.r);
        EXPECT_EVENT(next(), key_ev(r.code));
        EXPECT_EQ(gin.modifiers(), r.mods);
    }
    push({true, SDLK_LALT});
    next();
    SDL_Event m = sdlev::motion(3, 4, 0);
    ASSERT_EQ(SDL_PushEvent(&m), 0);
    next();
    EXPECT_EQ(gin.modifiers(), alt) << "a motion keeps the last key event's";
    push({false, SDLK_LALT});
    next();
}

}  // namespace
