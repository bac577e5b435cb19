// The translation of SDL events into events, driven by events pushed into
// SDL's queue, and the periodic timer.
#include <SDL.h>
#include <gtest/gtest.h>
// after gtest: the window manager header brings X11's macros
#include <SDL_syswm.h>

#include <string>
#include <vector>

#include "graphics.hpp"
#include "support.hpp"

using namespace genv;
using sdlev::button;
using sdlev::key;
using sdlev::motion;

namespace {

// Feeds synthetic SDL events in at one end and compares the records that gin delivers at the
// other. The tests build an SDL_Event, queue it with push, take the translated record with next
// and compare it with one from key_ev or mouse_ev. SDL's queue and gin are shared by the whole
// process, so each test has to consume what it queued and the timer test has to stop its timer. A
// wait ends only when something reportable arrives, so a reportable event is queued, or a timer
// started, before each call of next.
void push(const SDL_Event& e) {
    SDL_Event copy = e;
    ASSERT_EQ(SDL_PushEvent(&copy), 0) << SDL_GetError();
}

event next() {
    event ev;
    gin >> ev;
    return ev;
}

// Events compared and shown as the test kit does.
bool same(const event& a, const event& b) { return kit::same_event(a, b); }
std::string show(const event& e) { return kit::describe(e); }

// A macro rather than a function, so that a failure is reported at the test's own line and callers
// can stream more text after it.
#define EXPECT_EVENT(got, want) EXPECT_TRUE(same(got, want)) << "expected " << show(want) << ", got " << show(got)

// The fields run keycode, position x and y, button, time, type. A release is the same record with
// its code or button negated.
event key_ev(int code) { return {code, 0, 0, 0, 0, ev_key}; }
event mouse_ev(int b, int x, int y) { return {0, x, y, b, 0, ev_mouse}; }

TEST(Enumerations, HaveTheirValues) {
    EXPECT_EQ(ev_key, 1);
    EXPECT_EQ(ev_mouse, 2);
    EXPECT_EQ(ev_timer, 3);
    // One sum checks five values, a decimal digit each: left 1, middle 2, right 3, wheel up 4,
    // wheel down 5 give 54321.
    EXPECT_EQ(btn_left + btn_middle * 10 + btn_right * 100 + btn_wheelup * 1000 + btn_wheeldown * 10000, 54321);
    // The order of this list is what is tested: entry i must be 65536 + i, so key_up is 65536 and
    // key_scrl, entry 21, is 65557.
    const int specials[] = {key_up,   key_down, key_right,  key_left,   key_insert, key_delete, key_home, key_end,
                            key_pgup, key_pgdn, key_lshift, key_rshift, key_lctrl,  key_rctrl,  key_lalt, key_ralt,
                            key_lwin, key_rwin, key_menu,   key_numl,   key_capsl,  key_scrl};
    for (int i = 0; i < 22; ++i) EXPECT_EQ(specials[i], 65536 + i);
    // Function keys count up from this base, which has the value 131072, so F1 is 131073. That is
    // well above the last special key, 65557, and the ranges cannot meet.
    EXPECT_EQ(key_f0, 0x20000);
    EXPECT_EQ(key_f15, 0x20000 + 15);
    EXPECT_EQ(key_tab, 9);
    EXPECT_EQ(key_backspace, 8);
    EXPECT_EQ(key_enter, 13);
    EXPECT_EQ(key_escape, 27);
    EXPECT_EQ(key_space, 32);
    EXPECT_TRUE(same(nullev, {0, 0, 0, 0, 0, 0}));
}

TEST(Mouse, PressReleaseMotionAndWheel) {
    struct row {
        const char* what;
        SDL_Event in;
        event want;
    } rows[] = {
        {"left press", button(SDL_MOUSEBUTTONDOWN, 1, 10, 20), mouse_ev(1, 10, 20)},
        {"left release", button(SDL_MOUSEBUTTONUP, 1, 10, 20), mouse_ev(-1, 10, 20)},
        {"middle press", button(SDL_MOUSEBUTTONDOWN, 2, 0, 0), mouse_ev(2, 0, 0)},
        {"right release", button(SDL_MOUSEBUTTONUP, 3, 599, 599), mouse_ev(-3, 599, 599)},
        {"wheel down", button(SDL_MOUSEBUTTONDOWN, 5, 7, 8), mouse_ev(5, 7, 8)},
        {"wheel down release", button(SDL_MOUSEBUTTONUP, 5, 7, 8), mouse_ev(-5, 7, 8)},
        {"wheel up", button(SDL_MOUSEBUTTONDOWN, 4, 7, 8), mouse_ev(4, 7, 8)},
        {"motion", motion(33, 44, 0), mouse_ev(0, 33, 44)},
        {"motion with the left button held", motion(35, 46, SDL_BUTTON(1)), mouse_ev(0, 35, 46)},
    };
    // All rows are queued before the first is read, so this also checks that mouse events come out
    // in the order they went in.
    for (const auto& r : rows) push(r.in);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EVENT(next(), r.want);
    }
}

// The rows fix the order of the lookups. A special key wins over its character, as Delete does
// over 127. Otherwise the character counts, changed if it has a pair (0x151 becomes 0xF5) and kept
// if not (0x416). Without a character the key's own symbol is used, which is why releasing A after
// Shift+A gives -97 and not -65.
TEST(Keys, TranslatedThroughBothTables) {
    struct row {
        const char* what;
        SDL_Event in;
        int want;
    } rows[] = {
        {"a", key(SDL_KEYDOWN, SDLK_a, 'a'), 97},
        {"Shift+A", key(SDL_KEYDOWN, SDLK_a, 'A'), 65},
        {"release of A after Shift+A", key(SDL_KEYUP, SDLK_a, 0), -97},
        {"a-acute needs no pair", key(SDL_KEYDOWN, SDLK_WORLD_65, 0xE1), 0xE1},
        {"o-diaeresis", key(SDL_KEYDOWN, SDLK_WORLD_86, 0xF6), 0xF6},
        {"o-double-acute", key(SDL_KEYDOWN, SDLK_WORLD_85, 0x151), 0xF5},
        {"O-double-acute", key(SDL_KEYDOWN, SDLK_WORLD_85, 0x150), 0xD5},
        {"u-double-acute", key(SDL_KEYDOWN, SDLK_WORLD_91, 0x171), 0xFB},
        {"U-double-acute", key(SDL_KEYDOWN, SDLK_WORLD_91, 0x170), 0xDB},
        {"S-caron", key(SDL_KEYDOWN, SDLK_s, 0x160), 0x8A},
        {"euro sign", key(SDL_KEYDOWN, SDLK_e, 0x20AC), 0x80},
        {"trade mark, the last pair", key(SDL_KEYDOWN, SDLK_t, 0x2122), 0x99},
        {"A-breve, the first pair", key(SDL_KEYDOWN, SDLK_a, 0x102), 0xC3},
        {"Cyrillic zhe keeps its code point", key(SDL_KEYDOWN, SDLK_WORLD_0, 0x416), 0x416},
        {"a code point between two pairs", key(SDL_KEYDOWN, SDLK_WORLD_0, 0x0108), 0x0108},
        {"Enter", key(SDL_KEYDOWN, SDLK_RETURN, 13), key_enter},
        {"Backspace", key(SDL_KEYDOWN, SDLK_BACKSPACE, 8), key_backspace},
        {"Tab", key(SDL_KEYDOWN, SDLK_TAB, 9), key_tab},
        {"Escape", key(SDL_KEYDOWN, SDLK_ESCAPE, 27), key_escape},
        {"space", key(SDL_KEYDOWN, SDLK_SPACE, ' '), key_space},
        {"Delete wins over its character", key(SDL_KEYDOWN, SDLK_DELETE, 127), key_delete},
        {"Up", key(SDL_KEYDOWN, SDLK_UP, 0), key_up},
        {"Up released", key(SDL_KEYUP, SDLK_UP, 0), -key_up},
        {"Down", key(SDL_KEYDOWN, SDLK_DOWN, 0), key_down},
        {"Right", key(SDL_KEYDOWN, SDLK_RIGHT, 0), key_right},
        {"Left", key(SDL_KEYDOWN, SDLK_LEFT, 0), key_left},
        {"Insert", key(SDL_KEYDOWN, SDLK_INSERT, 0), key_insert},
        {"Home", key(SDL_KEYDOWN, SDLK_HOME, 0), key_home},
        {"End", key(SDL_KEYDOWN, SDLK_END, 0), key_end},
        {"PgUp", key(SDL_KEYDOWN, SDLK_PAGEUP, 0), key_pgup},
        {"PgDn", key(SDL_KEYDOWN, SDLK_PAGEDOWN, 0), key_pgdn},
        {"F1", key(SDL_KEYDOWN, SDLK_F1, 0), 131073},
        {"F1 released", key(SDL_KEYUP, SDLK_F1, 0), -131073},
        {"F15", key(SDL_KEYDOWN, SDLK_F15, 0), key_f15},
        {"Num Lock", key(SDL_KEYDOWN, SDLK_NUMLOCK, 0), key_numl},
        {"Caps Lock", key(SDL_KEYDOWN, SDLK_CAPSLOCK, 0), key_capsl},
        {"Scroll Lock", key(SDL_KEYDOWN, SDLK_SCROLLOCK, 0), key_scrl},
        {"right Shift", key(SDL_KEYDOWN, SDLK_RSHIFT, 0), 65547},
        {"left Shift", key(SDL_KEYDOWN, SDLK_LSHIFT, 0), 65546},
        {"right Ctrl", key(SDL_KEYDOWN, SDLK_RCTRL, 0), key_rctrl},
        {"left Ctrl", key(SDL_KEYDOWN, SDLK_LCTRL, 0), key_lctrl},
        {"right Alt", key(SDL_KEYDOWN, SDLK_RALT, 0), key_ralt},
        {"left Alt", key(SDL_KEYDOWN, SDLK_LALT, 0), key_lalt},
        {"left Super", key(SDL_KEYDOWN, SDLK_LSUPER, 0), key_lwin},
        {"right Super", key(SDL_KEYDOWN, SDLK_RSUPER, 0), key_rwin},
        {"Menu", key(SDL_KEYDOWN, SDLK_MENU, 0), key_menu},
        {"a key outside the table without a character", key(SDL_KEYDOWN, SDLK_PRINT, 0), SDLK_PRINT},
        {"keypad 5 with its character", key(SDL_KEYDOWN, SDLK_KP5, '5'), '5'},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        push(r.in);
        EXPECT_EVENT(next(), key_ev(r.want));
    }
}

TEST(Keys, EveryFunctionKeyOfTheTable) {
    for (int n = 1; n <= 15; ++n) {
        // Relies on SDL numbering F1 to F15 without gaps: n = 15 gives SDLK_F1 + 14, which is
        // SDLK_F15, and expects key_f0 + 15.
        push(key(SDL_KEYDOWN, static_cast<SDLKey>(SDLK_F1 + n - 1), 0));
        EXPECT_EVENT(next(), key_ev(key_f0 + n));
    }
}

// Events with nothing to report are skipped, and the wait goes on to the next one.
TEST(Dropped, KeysWithoutCodeAndOtherEventTypes) {
    SDL_Event active{};
    active.active.type = SDL_ACTIVEEVENT;
    active.active.gain = 1;
    SDL_Event expose{};
    expose.type = SDL_VIDEOEXPOSE;
    SDL_Event resize{};
    resize.resize.type = SDL_VIDEORESIZE;
    resize.resize.w = 10;
    SDL_Event joy{};
    joy.jaxis.type = SDL_JOYAXISMOTION;
    SDL_SysWMmsg msg{};
    SDL_Event wm{};
    wm.syswm.type = SDL_SYSWMEVENT;
    // The queued event carries only this pointer, so msg has to live until the event has been
    // taken off the queue, which next does below.
    wm.syswm.msg = &msg;
    push(key(SDL_KEYDOWN, SDLK_UNKNOWN, 0));
    push(active);
    push(expose);
    push(resize);
    push(joy);
    push(wm);
    // Negating a zero code leaves zero, so the release has as little to report as the press.
    push(key(SDL_KEYUP, SDLK_UNKNOWN, 0));
    // The one reportable event comes last: it ends the wait, and if any event before it were
    // reported, next would return that one instead.
    push(button(SDL_MOUSEBUTTONDOWN, 3, 4, 5));
    EXPECT_EVENT(next(), mouse_ev(3, 4, 5));
}

// Every wait starts from a blank record: nothing of the previous event leaks.
TEST(Record, UnusedFieldsAreZero) {
    // Each field starts with a different nonzero value, so one left unwritten shows up in the
    // comparison.
    event ev = {111, 222, 333, 444, 555, 666};
    push(key(SDL_KEYDOWN, SDLK_x, 'x'));
    gin >> ev;
    EXPECT_EVENT(ev, key_ev('x'));
    // Uses the same record again, now holding the code of x, which must be back to 0 after a
    // motion.
    push(motion(9, 9, 0));
    gin >> ev;
    EXPECT_EVENT(ev, mouse_ev(0, 9, 9));
    EXPECT_TRUE(gin) << "input goes on";
}

TEST(Record, OperatorReturnsTheInput) {
    push(key(SDL_KEYDOWN, SDLK_y, 'y'));
    event ev;
    EXPECT_EQ(&(gin >> ev), &gin);
    EXPECT_EQ(&grinput::instance(), &gin);
    EXPECT_EQ(&groutput::instance(), &gout);
}

TEST(Timer, FiresPeriodicallyAndStops) {
    // Read before the timer starts, so that the lower bounds below hold however long starting it
    // takes.
    const int start = static_cast<int>(SDL_GetTicks());
    gin.timer(30);
    std::vector<int> times;
    for (int i = 0; i < 4; ++i) {
        const event ev = next();
        ASSERT_EQ(ev.type, ev_timer);
        // A timer event carries nothing but its time and type.
        EXPECT_EQ(ev.keycode + ev.pos_x + ev.pos_y + ev.button, 0);
        times.push_back(ev.time);
    }
    for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GT(times[i], times[i - 1]);
    // Firing k is due a whole k + 1 periods after the start, never earlier
    // (a late machine only delays it; the clock counts whole milliseconds).
    for (std::size_t k = 0; k < times.size(); ++k)
        EXPECT_GE(times[k] - start, 30 * static_cast<int>(k + 1) - 1) << "timer event " << k << " came early";
    // a restart with a new period replaces the running timer
    gin.timer(40);
    EXPECT_EQ(next().type, ev_timer);
    // Zero and a negative period both stop the timer.
    for (const int stop : {0, -5}) {
        gin.timer(stop);
        // Gives a firing already under way time to reach the queue, so that the loop below can
        // discard it.
        SDL_Delay(60);
        event stale;
        while (gin.poll_event(stale)) {
        }
        // Long enough for several periods of the timer just stopped, 40 ms in the first pass and
        // 20 in the second. Had it kept running, a timer event would be queued ahead of the key.
        SDL_Delay(150);
        push(key(SDL_KEYDOWN, SDLK_z, 'z'));
        EXPECT_EVENT(next(), key_ev('z')) << "no timer event after timer(" << stop << ")";
        // Shows that a stopped timer can start again, and leaves one running for the next pass to
        // stop.
        gin.timer(20);
        EXPECT_EQ(next().type, ev_timer) << "timer restarts after timer(" << stop << ")";
    }
    // Stops the timer of the last pass, which would otherwise go on adding events to the tests
    // that follow.
    gin.timer(0);
}

TEST(Timer, EventsKeepTheirOrderWithOthers) {
    push(key(SDL_KEYDOWN, SDLK_q, 'q'));
    // A user event pushed by hand is translated as a timer event, its code becoming the time. This
    // tests the order without depending on the clock.
    SDL_Event user{};
    user.user.type = SDL_USEREVENT;
    user.user.code = 12345;
    push(user);
    push(key(SDL_KEYUP, SDLK_q, 0));
    EXPECT_EVENT(next(), key_ev('q'));
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into several macro arguments.
    EXPECT_EVENT(next(), (event{0, 0, 0, 0, 12345, ev_timer}));
    EXPECT_EVENT(next(), key_ev(-'q'));
}

}  // namespace
