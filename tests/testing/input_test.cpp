// The kit's input: every helper queues what a keyboard, a mouse or the timer
// would, and the input object reads it back as the expected events.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "form.hpp"
#include "graphics.hpp"
#include "support.hpp"
#include "testing.hpp"
#include "widget.hpp"

namespace kit = genv::testing;
using genv::event;
using kit::key_event;
using kit::mouse_event;

namespace {

// How many events SDL's queue holds now.
int in_sdl_queue() {
    // SDL_PEEKEVENT copies the events out and leaves them queued, so counting changes nothing for
    // the read that follows. With 256 slots the buffer is larger than SDL's own queue, so the
    // count isn't cut short by the buffer.
    SDL_Event buf[256];
    return SDL_PeepEvents(buf, 256, SDL_PEEKEVENT, SDL_ALLEVENTS);
}

// Everything queued, read with the non-blocking poll.
std::vector<event> drain() {
    // Reading stops at the first next_event that returns false, so a caller finds nothing left
    // over afterwards. The table tests lean on this: each row starts from an empty queue because
    // the row before it was drained.
    std::vector<event> out;
    event ev;
    while (kit::next_event(ev)) out.push_back(ev);
    return out;
}

// Puts each event on a line of its own for a failure message. An empty list reads " none", so that
// a missing event isn't mistaken for a blank message.
std::string show(const std::vector<event>& evs) {
    std::string s;
    for (const event& e : evs) s += "\n  " + kit::describe(e);
    return s.empty() ? " none" : s;
}

::testing::AssertionResult same_events(const std::vector<event>& got, const std::vector<event>& want) {
    // The sizes are compared first and the loop runs only while `same` holds, so want[i] isn't
    // read past its end when fewer events were expected than came.
    bool same = got.size() == want.size();
    for (std::size_t i = 0; same && i < got.size(); ++i) same = kit::same_event(got[i], want[i]);
    if (same) return ::testing::AssertionSuccess();
    // Both whole lists are printed rather than the first difference, since one lost event shifts
    // all those after it.
    return ::testing::AssertionFailure() << "expected" << show(want) << "\ngot" << show(got);
}

// The events and held modifiers the kit keeps outlive a single test, so each test here starts and
// ends with them cleared. A test that stops early at a failed ASSERT then leaves nothing for the
// next one.
class Input : public ::testing::Test {
protected:
    void SetUp() override { kit::clear_events(); }
    void TearDown() override { kit::clear_events(); }
};

// Each row sends something through the kit and lists the events that must come back. A key gives
// its code and then the negated code, 97 and -97 for 'a'. With no modifier held, 'A' keeps its own
// value in both, 65 and -65; with Shift held the release differs, as the modifier test below
// shows.
TEST_F(Input, EachHelperRoundTripsThroughTheTranslation) {
    using namespace genv;
    struct row {
        const char* what;
        // Each lambda has a type of its own, and std::function lets them share one table. The
        // timer row supplies its `true` with a comma, as the tick itself reports no success to
        // check.
        std::function<bool()> send;
        std::vector<event> want;
    } rows[] = {
        {"a", [] { return kit::key('a'); }, {key_event(97), key_event(-97)}},
        {"A without Shift", [] { return kit::key('A'); }, {key_event(65), key_event(-65)}},
        {"digit", [] { return kit::key('7'); }, {key_event('7'), key_event(-'7')}},
        {"space", [] { return kit::key(key_space); }, {key_event(32), key_event(-32)}},
        {"o double acute", [] { return kit::key(245); }, {key_event(245), key_event(-245)}},
        {"O double acute", [] { return kit::key(213); }, {key_event(213), key_event(-213)}},
        {"a acute", [] { return kit::key(225); }, {key_event(225), key_event(-225)}},
        {"u double acute", [] { return kit::key(0xFB); }, {key_event(0xFB), key_event(-0xFB)}},
        {"euro sign", [] { return kit::key(0x80); }, {key_event(0x80), key_event(-0x80)}},
        {"DEL as a character", [] { return kit::key(127); }, {key_event(127), key_event(-127)}},
        {"Cyrillic zhe", [] { return kit::key(0x416); }, {key_event(0x416), key_event(-0x416)}},
        {"F1", [] { return kit::key(key_f1); }, {key_event(key_f1), key_event(-key_f1)}},
        {"F15", [] { return kit::key(key_f15); }, {key_event(key_f15), key_event(-key_f15)}},
        {"Up", [] { return kit::key(key_up); }, {key_event(key_up), key_event(-key_up)}},
        {"Delete", [] { return kit::key(key_delete); }, {key_event(key_delete), key_event(-key_delete)}},
        {"PgDn", [] { return kit::key(key_pgdn); }, {key_event(key_pgdn), key_event(-key_pgdn)}},
        {"left Shift", [] { return kit::key(key_lshift); }, {key_event(key_lshift), key_event(-key_lshift)}},
        {"Menu", [] { return kit::key(key_menu); }, {key_event(key_menu), key_event(-key_menu)}},
        {"Backspace", [] { return kit::key(key_backspace); }, {key_event(8), key_event(-8)}},
        {"Enter", [] { return kit::key(key_enter); }, {key_event(13), key_event(-13)}},
        {"Tab", [] { return kit::key(key_tab); }, {key_event(9), key_event(-9)}},
        {"Escape", [] { return kit::key(key_escape); }, {key_event(27), key_event(-27)}},
        {"press alone", [] { return kit::key_press(key_down); }, {key_event(key_down)}},
        {"release alone", [] { return kit::key_release(245); }, {key_event(-245)}},
        {"type, byte by byte",
         [] { return kit::type("T\xF5 "); },
         {key_event('T'), key_event(-'T'), key_event(0xF5), key_event(-0xF5), key_event(' '), key_event(-' ')}},
        {"type nothing", [] { return kit::type(""); }, {}},
        {"move", [] { return kit::move(33, 44); }, {mouse_event(33, 44, 0)}},
        {"click",
         [] { return kit::click(10, 20); },
         {mouse_event(10, 20, 0), mouse_event(10, 20, btn_left), mouse_event(10, 20, -btn_left)}},
        {"right click",
         [] { return kit::click(599, 0, btn_right); },
         {mouse_event(599, 0, 0), mouse_event(599, 0, btn_right), mouse_event(599, 0, -btn_right)}},
        {"press and release apart",
         [] { return kit::press(5, 6, btn_middle) && kit::release(7, 8, btn_middle); },
         {mouse_event(5, 6, btn_middle), mouse_event(7, 8, -btn_middle)}},
        {"wheel down",
         [] { return kit::wheel(7, 8, btn_wheeldown); },
         {mouse_event(7, 8, btn_wheeldown), mouse_event(7, 8, -btn_wheeldown)}},
        {"wheel up",
         [] { return kit::wheel(0, 65535, btn_wheelup); },
         {mouse_event(0, 65535, btn_wheelup), mouse_event(0, 65535, -btn_wheelup)}},
        {"timer tick at a given time", [] { return kit::timer_tick(1234), true; }, {kit::timer_event(1234)}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // A failed send ends the whole test, because events it half queued would be counted
        // against the next row.
        ASSERT_TRUE(r.send());
        // one SDL event for each event expected: none is dropped on the way
        EXPECT_EQ(in_sdl_queue(), static_cast<int>(r.want.size()));
        // The longest row has six events, so nothing here waits in the kit's backlog. The drain
        // also empties the queue, which keeps the count above true for the next row.
        EXPECT_TRUE(same_events(drain(), r.want));
    }
}

// A key and the modifiers gin gives with it.
struct held_key {
    event ev;
    int mods;
};

// The modifiers are printed as the plain number of their combined bits, next to the event they
// were read with.
std::string show(const std::vector<held_key>& keys) {
    std::string s;
    for (const held_key& k : keys) s += "\n  " + kit::describe(k.ev) + " mods " + std::to_string(k.mods);
    return s.empty() ? " none" : s;
}

// Everything queued, each event with gin.modifiers() right after it.
std::vector<held_key> drain_with_modifiers() {
    // The modifiers must be read between two events, not after the loop. By the time reading
    // starts the script has usually queued the modifier's release too, so a later look would give
    // the state at the end, mostly 0, for every key.
    std::vector<held_key> out;
    event ev;
    while (kit::next_event(ev)) out.push_back({ev, genv::gin.modifiers()});
    return out;
}

::testing::AssertionResult same_keys(const std::vector<held_key>& got, const std::vector<held_key>& want) {
    bool same = got.size() == want.size();
    for (std::size_t i = 0; same && i < got.size(); ++i)
        same = kit::same_event(got[i].ev, want[i].ev) && got[i].mods == want[i].mods;
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected" << show(want) << "\ngot" << show(got);
}

// Keys sent while the script holds a modifier read as a keyboard gives them:
// the code the modifiers make, the release of the key's own value, and the
// modifiers on gin. Ctrl+S can be told from S.
TEST_F(Input, KeysWhileAModifierIsHeldReadAsFromAKeyboard) {
    using namespace genv;
    // Plain ints under short names, so that combinations such as ctrl | shift fit held_key's
    // `mods` and the table stays readable.
    const int shift = mod_shift, ctrl = mod_ctrl, alt = mod_alt;
    // Builds one expected entry. The modifiers are those in force after the event, so a modifier's
    // own press already counts itself and its release no longer does.
    auto k = [](int code, int mods) { return held_key{key_event(code), mods}; };
    // hold(m, f): presses the modifier key m, runs f, releases m.
    auto hold = [](int m, const std::function<bool()>& f) { return kit::key_press(m) && f() && kit::key_release(m); };
    // Ctrl with a letter gives the letter's low five bits: 's' is 115, and 115 & 31 = 19; 'i' is
    // 105, which gives 9. The release carries the key's own value, so the pair reads 19 and -'s',
    // not 19 and -19. Nested holds let go in reverse order, so Ctrl is still on when Shift is
    // released.
    struct row {
        const char* what;
        std::function<bool()> send;
        std::vector<held_key> want;
    } rows[] = {
        {"Shift+a",
         [&] { return hold(key_lshift, [] { return kit::key('a'); }); },
         {k(key_lshift, shift), k('A', shift), k(-'a', shift), k(-key_lshift, 0)}},
        {"Shift+A: the key of a",
         [&] { return hold(key_rshift, [] { return kit::key('A'); }); },
         {k(key_rshift, shift), k('A', shift), k(-'a', shift), k(-key_rshift, 0)}},
        {"Ctrl+S",
         [&] { return hold(key_lctrl, [] { return kit::key('s'); }); },
         {k(key_lctrl, ctrl), k(19, ctrl), k(-'s', ctrl), k(-key_lctrl, 0)}},
        {"Ctrl+S, then S",
         [&] { return hold(key_rctrl, [] { return kit::key('S'); }) && kit::key('s'); },
         {k(key_rctrl, ctrl), k(19, ctrl), k(-'s', ctrl), k(-key_rctrl, 0), k('s', 0), k(-'s', 0)}},
        {"Ctrl+Shift+S: the control character too",
         [&] { return hold(key_lctrl, [&] { return hold(key_lshift, [] { return kit::key('s'); }); }); },
         {k(key_lctrl, ctrl), k(key_lshift, ctrl | shift), k(19, ctrl | shift), k(-'s', ctrl | shift),
          k(-key_lshift, ctrl), k(-key_lctrl, 0)}},
        {"Ctrl+I and Tab: both 9, told apart by the modifiers",
         [&] { return hold(key_lctrl, [] { return kit::key('i'); }) && kit::key(key_tab); },
         {k(key_lctrl, ctrl), k(9, ctrl), k(-'i', ctrl), k(-key_lctrl, 0), k(9, 0), k(-9, 0)}},
        {"Ctrl with signs and digits, as X makes them",
         [&] { return hold(key_lctrl, [] { return kit::key('[') && kit::key('3') && kit::key('8'); }); },
         {k(key_lctrl, ctrl), k(27, ctrl), k(-'[', ctrl), k(27, ctrl), k(-'3', ctrl), k(127, ctrl), k(-'8', ctrl),
          k(-key_lctrl, 0)}},
        {"Ctrl+Space: no character, the key's value",
         [&] { return hold(key_lctrl, [] { return kit::key(' '); }); },
         {k(key_lctrl, ctrl), k(' ', ctrl), k(-' ', ctrl), k(-key_lctrl, 0)}},
        {"Alt+x",
         [&] { return hold(key_lalt, [] { return kit::key('x'); }); },
         {k(key_lalt, alt), k('x', alt), k(-'x', alt), k(-key_lalt, 0)}},
        {"Shift with a digit, a sign and o double acute: as given",
         [&] { return hold(key_lshift, [] { return kit::key('1') && kit::key('!') && kit::key(0xF5); }); },
         {k(key_lshift, shift), k('1', shift), k(-'1', shift), k('!', shift), k(-'!', shift), k(0xF5, shift),
          k(-0xF5, shift), k(-key_lshift, 0)}},
        {"Shift+Left",
         [&] { return hold(key_lshift, [] { return kit::key(key_left); }); },
         {k(key_lshift, shift), k(key_left, shift), k(-key_left, shift), k(-key_lshift, 0)}},
        {"both Shift keys: one let go, the other holds",
         [] {
             // Shift is a state of two keys. After the left one is released the right one still
             // holds it, so the first b reads 'B' with Shift on; only after the right one goes
             // does b read 'b' with 0.
             return kit::key_press(key_lshift) && kit::key_press(key_rshift) && kit::key_release(key_lshift) &&
                    kit::key('b') && kit::key_release(key_rshift) && kit::key('b');
         },
         {k(key_lshift, shift), k(key_rshift, shift), k(-key_lshift, shift), k('B', shift), k(-'b', shift),
          k(-key_rshift, 0), k('b', 0), k(-'b', 0)}},
        {"a modifier key pressed and released holds nothing",
         [] { return kit::key(key_lctrl) && kit::key('s'); },
         {k(key_lctrl, ctrl), k(-key_lctrl, 0), k('s', 0), k(-'s', 0)}},
        {"clearing lets go",
         [] { return kit::key_press(key_lshift) && (kit::clear_events(), true) && kit::key('a'); },
         {k('a', 0), k(-'a', 0)}},
    };
    // The lambdas refer to `hold` by reference, which works because the table is used up within
    // this function.
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(r.send());
        EXPECT_TRUE(same_keys(drain_with_modifiers(), r.want));
        // Drops held modifiers as well as events, which the last row relies on too, so no row
        // starts with a key held down by the one before.
        kit::clear_events();
    }
}

// The kit's own code page against the translation's: each byte typed comes
// back as itself; the five the code page leaves unassigned no key types.
TEST_F(Input, EveryWindows1250ByteComesBackAsItself) {
    // Starts at 1 because code 0 is refused, and counts in an int because the values above 127
    // must stay positive: a negative code stands for a release.
    for (int b = 1; b <= 255; ++b) {
        SCOPED_TRACE("byte " + std::to_string(b));
        // These five must be refused outright: the send returns false and the queue stays empty,
        // so no press or release was queued.
        if (b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98) {
            EXPECT_FALSE(kit::key(b));
            EXPECT_EQ(in_sdl_queue(), 0);
            continue;
        }
        ASSERT_TRUE(kit::key(b));
        // ASSERT rather than EXPECT stops at the first wrong byte, so that one shifted table entry
        // doesn't bury the log under hundreds of failures. The drain leaves the queue empty for
        // the next byte.
        ASSERT_TRUE(same_events(drain(), {key_event(b), key_event(-b)}));
    }
}

TEST_F(Input, TheBlockingReadSeesTheSameEvents) {
    ASSERT_TRUE(kit::key(0xD5));
    ASSERT_TRUE(kit::click(3, 4));
    kit::timer_tick(77);
    // Two key events, three for the click and one tick make six. The count is asserted before
    // reading because the >> below waits when nothing is queued, so a missing event would hang the
    // test instead of failing it.
    ASSERT_EQ(in_sdl_queue(), 6);
    std::vector<event> got;
    // Reads exactly as many events as were counted; a seventh read would wait for input that
    // doesn't come.
    for (int i = 0; i < 6; ++i) {
        event ev;
        ASSERT_TRUE(genv::gin >> ev);
        got.push_back(ev);
    }
    EXPECT_TRUE(
        same_events(got, {key_event(0xD5), key_event(-0xD5), mouse_event(3, 4, 0), mouse_event(3, 4, genv::btn_left),
                          mouse_event(3, 4, -genv::btn_left), kit::timer_event(77)}));
}

// The tick carries the milliseconds since start, as the timer's own events do.
TEST_F(Input, ATickWithoutATimeCarriesTheTicks) {
    // The clock is read on both sides of the call, since the tick's exact time can't be known.
    // With 120 before and 121 after, either value passes. The casts match the signed `time` field.
    const int before = static_cast<int>(SDL_GetTicks());
    kit::timer_tick();
    const int after = static_cast<int>(SDL_GetTicks());
    const std::vector<event> got = drain();
    // Must hold before got[0] is read.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, genv::ev_timer);
    EXPECT_GE(got[0].time, before);
    EXPECT_LE(got[0].time, after);
}

// A refusal has to come before anything is queued, not halfway. The click with button 0 names a
// valid position, so its move alone could have gone out; the empty queue shows that the click is
// refused as a whole.
TEST_F(Input, WhatNoKeyboardOrMouseSendsIsRefusedAndNothingQueued) {
    using namespace genv;
    struct row {
        const char* what;
        std::function<bool()> send;
    } rows[] = {
        {"code 0", [] { return kit::key(0); }},
        {"a negative code", [] { return kit::key(-97); }},
        {"F0, which no key gives", [] { return kit::key(key_f0); }},
        {"a byte the code page leaves unassigned", [] { return kit::key(0x98); }},
        {"past the last special key", [] { return kit::key(key_scrl + 1); }},
        {"past F15", [] { return kit::key(key_f15 + 1); }},
        {"the code point of o double acute, typed as 245", [] { return kit::key(0x151); }},
        {"the code point of the euro sign, typed as 0x80", [] { return kit::key(0x20AC); }},
        {"a press of a code no key gives", [] { return kit::key_press(0x10000 + 500); }},
        {"between the special keys and F0", [] { return kit::key(0x18000); }},
        {"a wheel with the left button", [] { return kit::wheel(1, 1, btn_left); }},
        {"a wheel with button 0", [] { return kit::wheel(1, 1, 0); }},
        {"a move left of the window", [] { return kit::move(-1, 0); }},
        {"a click past 16 bits", [] { return kit::click(0, 65536); }},
        {"a click with button 0", [] { return kit::click(1, 1, 0); }},
        {"a press with a negative button", [] { return kit::press(1, 1, -1); }},
        {"a wheel above the window", [] { return kit::wheel(0, -3, btn_wheelup); }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // EXPECT lets the remaining rows run after a failure. Both places an event can wait are
        // checked, SDL's queue and the kit's backlog.
        EXPECT_FALSE(r.send());
        EXPECT_EQ(in_sdl_queue(), 0);
        EXPECT_EQ(kit::backlog(), 0u);
    }
}

TEST_F(Input, TypingSomethingUntypeableQueuesTheRestAndSaysSo) {
    // The length 3 is needed: built from the literal alone, the string would end at the zero byte
    // and hold just "a". Unlike a refused click, type skips the character it can't send and goes
    // on, so four events arrive although it returns false.
    EXPECT_FALSE(kit::type(std::string("a\0b", 3)));
    EXPECT_TRUE(same_events(drain(), {key_event('a'), key_event(-'a'), key_event('b'), key_event(-'b')}));
}

// SDL's queue holds fewer than 128 events; a longer script waits in the kit
// and arrives complete and in order.
TEST_F(Input, MoreThanSDLsQueueHoldsArrivesInOrder) {
    std::string text;
    // The letters cycle through the alphabet so that a lost or swapped event shows in the
    // comparison; a run of one letter would hide a swap.
    for (int i = 0; i < 150; ++i) text += static_cast<char>('a' + i % 26);
    // True means the text was accepted, not that it is all in SDL's queue yet.
    ASSERT_TRUE(kit::type(text));
    ASSERT_TRUE(kit::click(9, 9));
    EXPECT_GT(kit::backlog(), 0u) << "300 key events cannot all be in SDL's queue";
    std::vector<event> want;
    // 150 characters make 300 key events, and the click adds three, queued behind them, so it must
    // come last even though the text is still waiting in the backlog.
    for (char c : text) {
        want.push_back(key_event(c));
        want.push_back(key_event(-c));
    }
    want.push_back(mouse_event(9, 9, 0));
    want.push_back(mouse_event(9, 9, genv::btn_left));
    want.push_back(mouse_event(9, 9, -genv::btn_left));
    // Reading to the end only succeeds if the waiting events move on into SDL's queue as it
    // empties.
    EXPECT_TRUE(same_events(drain(), want));
    EXPECT_EQ(kit::backlog(), 0u);
}

TEST_F(Input, ClearingDropsTheBacklogAndSDLsQueue) {
    // 400 events are more than SDL's queue holds, so both it and the backlog have something in
    // them when the clear comes.
    ASSERT_TRUE(kit::type(std::string(200, 'x')));
    kit::clear_events();
    EXPECT_EQ(kit::backlog(), 0u);
    EXPECT_EQ(in_sdl_queue(), 0);
    event ev;
    EXPECT_FALSE(kit::next_event(ev));
}

// Once reading has begun, the input side may hold events SDL handed over.
TEST_F(Input, ClearingAfterAReadDropsWhatTheInputSideHolds) {
    // Six events are queued and one is read, which leaves five for the clear to drop, wherever
    // they are held by then.
    ASSERT_TRUE(kit::type("abc"));
    event ev;
    ASSERT_TRUE(kit::next_event(ev));
    kit::clear_events();
    EXPECT_FALSE(kit::next_event(ev)) << "left: " << kit::describe(ev);
    // Clearing must not look like the end of input, which would be lasting and would make the
    // later tests in this program fail.
    EXPECT_TRUE(genv::gin) << "input goes on";
}

// A widget that keeps every event it is handed; one key makes it queue more.
class Recorder : public Widget {
public:
    Recorder(int x, int y, int sx, int sy) : Widget(x, y, sx, sy) {}
    void draw() const override {}
    // The event is recorded before anything new is queued. Only the press of q matches, as its
    // release arrives as -'q', so "rs" is typed once for each q.
    void handle(event ev) override {
        seen.push_back(ev);
        if (ev.type == genv::ev_key && ev.keycode == 'q') kit::type("rs");
    }
    std::vector<event> seen;
};

// Inherits the clearing before and after each test from Input and adds a window, opened once for
// the whole suite.
class Running : public Input {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(kit::open_window()); }
};

TEST_F(Running, HandsEveryEventToTheFormAndCountsThem) {
    Form form;
    // The two widgets don't overlap: a covers x from 10 to about 110 and b from 200 to about 300,
    // so the clicks at x 50 and x 250 each hit just one of them.
    Recorder a(10, 10, 100, 50), b(200, 10, 100, 50);
    form.add(a);
    form.add(b);
    ASSERT_TRUE(kit::click(50, 30));
    ASSERT_TRUE(kit::type("hi"));
    ASSERT_TRUE(kit::click(250, 30));
    ASSERT_TRUE(kit::key(genv::key_f1));
    // Two clicks of three events and three keys of two make 6 + 6 = 12.
    EXPECT_EQ(kit::run(form), 12u);
    // The keys go to the widget clicked last, so h and i land in a. The button 1 in these records
    // is the left one, click's default.
    EXPECT_TRUE(same_events(a.seen, {mouse_event(50, 30, 0), mouse_event(50, 30, 1), mouse_event(50, 30, -1),
                                     key_event('h'), key_event(-'h'), key_event('i'), key_event(-'i')}));
    // The bare move to (250, 30) is expected here and not in a, although a still has the focus at
    // that moment: the pointer's position decides, not the focus.
    EXPECT_TRUE(same_events(b.seen, {mouse_event(250, 30, 0), mouse_event(250, 30, 1), mouse_event(250, 30, -1),
                                     key_event(genv::key_f1), key_event(-genv::key_f1)}));
    EXPECT_EQ(form.focus(), &b);
}

TEST_F(Running, AnEmptyQueueReturnsAtOnceWithNothing) {
    Form form;
    Recorder a(10, 10, 100, 50);
    form.add(a);
    {
        // A run that waited for input would sleep here for good; the watchdog
        // ends the program instead, so the failure shows rather than a hang.
        const support::Watchdog dog(60, "a run on an empty queue returning");
        // Run before anything is queued, then once more after a run that took everything; in both
        // cases the count must be 0.
        EXPECT_EQ(kit::run(form), 0u);
        ASSERT_TRUE(kit::click(50, 30));
        EXPECT_EQ(kit::run(form), 3u);
        EXPECT_EQ(kit::run(form), 0u);
    }
    // Three events in total, so the run that returned 0 handed over nothing a second time.
    EXPECT_EQ(a.seen.size(), 3u);
}

TEST_F(Running, EventsQueuedWhileRunningAreHandledInTheSameRun) {
    Form form;
    Recorder a(10, 10, 100, 50);
    form.add(a);
    ASSERT_TRUE(kit::click(50, 30));
    ASSERT_TRUE(kit::key('q'));
    // Three for the click, two for q, and four for the r and s that the widget types while
    // handling q: 9.
    EXPECT_EQ(kit::run(form), 9u);
    // The release of q comes before r because it was already queued when the widget typed, and new
    // events go to the end.
    EXPECT_TRUE(
        same_events(a.seen, {mouse_event(50, 30, 0), mouse_event(50, 30, 1), mouse_event(50, 30, -1), key_event('q'),
                             key_event(-'q'), key_event('r'), key_event(-'r'), key_event('s'), key_event(-'s')}));
}

TEST_F(Running, ALongScriptReachesTheFormWhole) {
    Form form;
    Recorder a(10, 10, 100, 50);
    form.add(a);
    ASSERT_TRUE(kit::click(50, 30));
    ASSERT_TRUE(kit::type(std::string(400, 'z')));
    // Three for the click and 800 for the 400 characters, far more than SDL's queue holds at once,
    // so the run must go on until the backlog is empty too.
    EXPECT_EQ(kit::run(form), 803u);
    // Asserted, since back() on an empty vector is undefined.
    ASSERT_EQ(a.seen.size(), 803u);
    EXPECT_TRUE(kit::same_event(a.seen.back(), key_event(-'z')));
}

// A program's own widget that saves on Ctrl+S and types an s on S.
class Editor : public Widget {
public:
    Editor() : Widget(10, 10, 100, 50) {}
    void draw() const override {}
    void handle(event ev) override {
        // Lets only key presses through: releases have negative codes, and mouse and timer events
        // have another type.
        if (ev.type != genv::ev_key || ev.keycode <= 0) return;
        // 19 is what Ctrl makes of s (115 & 31). The modifiers are asked for while the event is
        // being handled, when they still belong to it. The printable range below keeps other
        // control codes and the codes of the modifier keys themselves out of `typed`.
        if (ev.keycode == 19 && (genv::gin.modifiers() & genv::mod_ctrl))
            ++saves;
        else if (ev.keycode >= 32 && ev.keycode <= 255)
            typed += static_cast<char>(ev.keycode);
    }
    int saves = 0;
    std::string typed;
};

TEST_F(Running, AFormTellsCtrlSFromS) {
    Form form;
    Editor e;
    form.add(e);
    // Focus is set directly rather than by a click, so the keys reach the editor without any mouse
    // event.
    form.setFocus(e);
    ASSERT_TRUE(kit::type("as"));
    ASSERT_TRUE(kit::key_press(genv::key_rctrl));
    ASSERT_TRUE(kit::key('s'));
    ASSERT_TRUE(kit::key_release(genv::key_rctrl));
    ASSERT_TRUE(kit::key_press(genv::key_lshift));
    ASSERT_TRUE(kit::key('s'));
    ASSERT_TRUE(kit::key_release(genv::key_lshift));
    // All the keys, releases included, are queued before this run starts. The save is therefore
    // counted only if the modifiers follow the events as they are read, not the state the script
    // ended in.
    kit::run(form);
    EXPECT_EQ(e.saves, 1);
    // The plain "as" comes first, Ctrl+S adds no letter, and Shift makes the last s an 'S'.
    EXPECT_EQ(e.typed, "asS");
}

// Works on records alone, with neither queue nor window, so it needs no fixture. The printed form
// shows the fields a builder doesn't set as 0.
TEST(EventRecords, BuildersFillTheirFieldsAndNothingElse) {
    EXPECT_EQ(kit::describe(key_event(245)), "{type 1, keycode 245, pos (0, 0), button 0, time 0}");
    EXPECT_EQ(kit::describe(mouse_event(3, 4, -5)), "{type 2, keycode 0, pos (3, 4), button -5, time 0}");
    EXPECT_EQ(kit::describe(kit::timer_event(99)), "{type 3, keycode 0, pos (0, 0), button 0, time 99}");
    const event a{1, 2, 3, 4, 5, 6};
    // Changes one field per round on a fresh copy; the button, for one, goes up by 10 while the
    // other five stay equal. A comparison that left a field out would pass the two as the same in
    // that field's round.
    for (int f = 0; f < 6; ++f) {
        event b = a;
        // The pointers refer to this round's b, so the array has to be built anew inside the loop.
        int* fields[] = {&b.keycode, &b.pos_x, &b.pos_y, &b.button, &b.time, &b.type};
        *fields[f] += 10;
        EXPECT_FALSE(kit::same_event(a, b)) << "field " << f;
    }
    // The opposite case: without it, a comparison that answered false to everything would pass the
    // loop above.
    EXPECT_TRUE(kit::same_event(a, event{1, 2, 3, 4, 5, 6}));
}

}  // namespace
