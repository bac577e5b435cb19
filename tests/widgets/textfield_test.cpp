// TextField: editing with the caret and the selection, checked against a
// model of the rules driven by random keys; tables for the keys, the mouse,
// the clipboard (the program's own store, without an X display) and each
// member; the look, the scrolling and the caret on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "form.hpp"
#include "support.hpp"
#include "textfield.hpp"

using namespace support;
using namespace genv;

namespace {

// A field in columns 20..119, rows 50..79; the built-in font's cells from
// column 22 on the baseline 70, 8 pixels each. Boundary p of the shown text
// lies on column 22 + 8 p. The room is 100 - 5 = 95 pixels: 11 characters.
constexpr int fx = 20, fy = 50, fw = 100, fh = 30;
constexpr int roomChars = 11;
constexpr int roomPixels = fw - 5;

const event inside = press(60, 60);
const event outside = press(300, 300);
const event shiftDown = key(key_lshift);
const event shiftUp = key(-key_lshift);

// Hands f the event as a form's pass does, and returns what f got: a key
// goes through SDL's queue and gin, so that gin.modifiers() holds what a
// keyboard gives with it (a Shift press holds Shift for the keys after it,
// which Shift may change: 'a' comes as 'A'); any other event goes as it is.
event deliver(TextField& f, const event& ev) {
    if (ev.type != ev_key) {
        f.handle(ev);
        return ev;
    }
    const bool sent = ev.keycode > 0 ? kit::key_press(ev.keycode) : kit::key_release(-ev.keycode);
    event got{};
    if (!sent || !kit::next_event(got) || got.type != ev_key) {
        ADD_FAILURE() << "the kit did not deliver " << kit::describe(ev);
        return got;
    }
    f.handle(got);
    return got;
}

// Lets go of every modifier key: the kit forgets those it holds, and gin
// reads a key event without them.
void letGo() {
    kit::clear_events();
    ASSERT_TRUE(kit::key_release(key_lshift));
    event ev;
    ASSERT_TRUE(kit::next_event(ev));
    ASSERT_EQ(gin.modifiers(), 0);
}

// A left press at (x, 60) with the given time field.
event pressAt(int x, int time, int y = 60) {
    event ev = press(x, y);
    ev.time = time;
    return ev;
}
int columnOf(int boundary) { return fx + 2 + 8 * boundary; }

class TextFieldTest : public Screen {
protected:
    void SetUp() override {
        Screen::SetUp();
        letGo();
    }
    void TearDown() override { letGo(); }
};

// An active field holding `text` with the caret at `caret` and the anchor at `anchor`.
struct Field {
    TextField f;
    Field(const std::string& text, int anchor, int caret) : f(fx, fy, fw, fh, text) {
        f.handle(inside);
        f.handle(mouse(60, 60, -btn_left));
        f.select(anchor, caret);
    }
};

std::string state(const TextField& f) {
    return "\"" + f.getText() + "\" caret " + std::to_string(f.caret()) + " selection " +
           std::to_string(f.selectionStart()) + ".." + std::to_string(f.selectionEnd());
}

// ---- The model ---------------------------------------------------------------
//
// The editing rules, from the field's bindings: the text, the caret and the
// anchor (the selection lies between them), the Shift keys as pressed and
// released, the clipboard, and how many events changed the text.
struct Model {
    std::string text;
    int caret = 0, anchor = 0;
    bool left = false, right = false;
    int max = 0;
    std::string clip;
    int changes = 0;

    int lo() const { return std::min(caret, anchor); }
    int hi() const { return std::max(caret, anchor); }
    int size() const { return static_cast<int>(text.size()); }
    void replace(int from, int to, const std::string& with) {
        text = text.substr(0, from) + with + text.substr(to);
        caret = anchor = from + static_cast<int>(with.size());
    }

    void key(int code) {
        if (code == key_lshift || code == -key_lshift) left = code > 0;
        if (code == key_rshift || code == -key_rshift) right = code > 0;
        if (code <= 0) return;
        const std::string before = text;
        const bool shift = left || right, sel = caret != anchor;
        auto go = [&](int to) {
            caret = to;
            if (!shift) anchor = to;
        };
        const int roomLeft = max > 0 ? max - (size() - (hi() - lo())) : 1 << 30;
        if (code == key_left)
            sel && !shift ? (void)(caret = anchor = lo()) : go(std::max(0, caret - 1));
        else if (code == key_right)
            sel && !shift ? (void)(caret = anchor = hi()) : go(std::min(size(), caret + 1));
        else if (code == key_home)
            go(0);
        else if (code == key_end)
            go(size());
        else if (code == key_backspace && sel)
            replace(lo(), hi(), "");
        else if (code == key_backspace && caret > 0)
            replace(caret - 1, caret, "");
        else if (code == key_delete && sel)
            replace(lo(), hi(), "");
        else if (code == key_delete && caret < size())
            replace(caret, caret + 1, "");
        else if (code == 1)
            anchor = 0, caret = size();
        else if (code == 3 && sel)
            clip = text.substr(lo(), hi() - lo());
        else if (code == 24 && sel)
            clip = text.substr(lo(), hi() - lo()), replace(lo(), hi(), "");
        else if (code == 22 && !clip.empty() && roomLeft > 0)
            replace(lo(), hi(), clip.substr(0, roomLeft));
        else if (code >= 32 && code <= 255 && code != 127 && roomLeft > 0)
            replace(lo(), hi(), std::string(1, static_cast<char>(code)));
        if (text != before) ++changes;
    }
};

// The scroll rule, for the built-in font: the caret shows, no room is left
// blank while text is hidden on the left, and the first character shown
// stays where it was while that holds.
std::string scrollBroken(const TextField& f, int before) {
    const int first = f.firstVisible(), n = static_cast<int>(f.getText().size()), caret = f.caret();
    auto fine = [&](int v) {
        return v >= 0 && v <= caret && 8 * (caret - v) <= roomPixels && (v == 0 || 8 * (n - v + 1) > roomPixels);
    };
    if (!fine(first)) return "first shown " + std::to_string(first) + " breaks the scroll rule";
    if (fine(before) && first != before)
        return "first shown moved from " + std::to_string(before) + " to " + std::to_string(first) + " unasked";
    return "";
}

TEST_F(TextFieldTest, RandomKeysFollowTheModel) {
    // Keys in groups, so that selections are made and then met by every
    // other key: caret keys, the Shift keys, deleting, the clipboard and
    // Ctrl+A, keys that do nothing, and letters, more of them while the
    // text is short, so that it grows past the room and shrinks again.
    const std::vector<std::vector<int>> groups = {
        {key_left, key_right, key_home, key_end},
        {key_lshift, key_rshift},  // a press while neither is held, else the release of the one held
        {key_backspace, key_delete},
        {1, 3, 22, 24},
        {127, key_up, key_enter, key_tab, -'a', 0x3B1, 2},
        {' ', 0xF5, 0x80},
    };
    const int weights[] = {36, 14, 10, 8, 4, 4};
    for (const int max : {0, 15}) {
        for (unsigned seed = 1; seed <= 20; ++seed) {
            std::mt19937 rng(seed);
            letGo();  // the model starts with no Shift held
            TextField f(fx, fy, fw, fh, "");
            f.setMaxLength(max);
            int notices = 0;
            f.setOnChange([&] { ++notices; });
            f.handle(inside);
            set_clipboard("clip");
            Model m;
            m.max = max;
            m.clip = "clip";
            for (int step = 0; step < 400; ++step) {
                const int letters = m.size() < 8 ? 40 : m.size() < 25 ? 14 : 2;
                int pick = static_cast<int>(rng() % static_cast<unsigned>(76 + letters));
                int code = 'a' + static_cast<int>(rng() % 26);
                for (std::size_t g = 0; g < groups.size() && pick >= 0; ++g) {
                    if (pick < weights[g]) code = groups[g][rng() % groups[g].size()];
                    if (pick < weights[g] && g == 1 && (m.left || m.right)) code = m.left ? -key_lshift : -key_rshift;
                    pick -= weights[g];
                }
                const int before = f.firstVisible();
                code = deliver(f, key(code)).keycode;
                m.key(code);
                const std::string where = "max " + std::to_string(max) + ", seed " + std::to_string(seed) + ", step " +
                                          std::to_string(step) + ", code " + std::to_string(code);
                ASSERT_EQ(f.getText(), m.text) << where;
                ASSERT_EQ(f.caret(), m.caret) << where;
                ASSERT_EQ(f.selectionStart(), m.lo()) << where;
                ASSERT_EQ(f.selectionEnd(), m.hi()) << where;
                ASSERT_EQ(notices, m.changes) << where;
                ASSERT_EQ(scrollBroken(f, before), "") << where;
            }
        }
    }
}

// ---- Keys ---------------------------------------------------------------------

TEST_F(TextFieldTest, KeysEditAroundTheCaret) {
    const int bs = key_backspace, del = key_delete, L = key_left, R = key_right;
    const struct {
        const char* name;
        const char* text;
        int anchor, caret;  // before
        std::vector<event> keys;
        std::string want;
        int wantAnchor, wantCaret;
    } cases[] = {
        {"Left", "abc", 3, 3, {key(L)}, "abc", 2, 2},
        {"Left at the start stays", "abc", 0, 0, {key(L)}, "abc", 0, 0},
        {"Right at the end stays", "abc", 3, 3, {key(R)}, "abc", 3, 3},
        {"Home and End", "abc", 1, 1, {key(key_home)}, "abc", 0, 0},
        {"End", "abc", 1, 1, {key(key_end)}, "abc", 3, 3},
        {"Shift+Left twice selects two", "abc", 3, 3, {shiftDown, key(L), key(L), shiftUp}, "abc", 3, 1},
        {"Shift+Right back shrinks it", "abc", 3, 1, {shiftDown, key(R), shiftUp}, "abc", 3, 2},
        {"the right Shift too", "abc", 0, 0, {key(key_rshift), key(R), key(-key_rshift)}, "abc", 0, 1},
        {"Shift released: Right drops the selection at its end",
         "abc",
         0,
         0,
         {shiftDown, key(R), shiftUp, key(R)},
         "abc",
         1,
         1},
        {"and then moves on", "abc", 0, 0, {shiftDown, key(R), shiftUp, key(R), key(R)}, "abc", 2, 2},
        {"Shift+Home, Shift+End", "abcd", 2, 2, {shiftDown, key(key_home), shiftUp}, "abcd", 2, 0},
        {"Shift+End", "abcd", 2, 2, {shiftDown, key(key_end), shiftUp}, "abcd", 2, 4},
        {"Left on a selection goes to its start", "abcd", 3, 1, {key(L)}, "abcd", 1, 1},
        {"Left on a selection made rightwards too", "abcd", 1, 3, {key(L)}, "abcd", 1, 1},
        {"Right on a selection goes to its end", "abcd", 3, 1, {key(R)}, "abcd", 3, 3},
        {"Home drops the selection", "abcd", 1, 3, {key(key_home)}, "abcd", 0, 0},
        {"Backspace", "abc", 2, 2, {key(bs)}, "ac", 1, 1},
        {"Backspace at the start", "abc", 0, 0, {key(bs)}, "abc", 0, 0},
        {"Delete", "abc", 1, 1, {key(del)}, "ac", 1, 1},
        {"Delete at the end", "abc", 3, 3, {key(del)}, "abc", 3, 3},
        {"Backspace takes the selection only", "abcd", 1, 3, {key(bs)}, "ad", 1, 1},
        {"Delete takes the selection only", "abcd", 3, 1, {key(del)}, "ad", 1, 1},
        {"typing goes in at the caret", "abc", 1, 1, {key('x')}, "axbc", 2, 2},
        {"typing replaces the selection", "abcd", 1, 3, {key('x')}, "axd", 2, 2},
        {"a byte above 127 is one character", "", 0, 0, {key(0xF5), key(0x80)}, "\xF5\x80", 2, 2},
        {"a held key's repeats are presses", "", 0, 0, {key('a'), key('a'), key('a'), key(-'a')}, "aaa", 3, 3},
        {"Ctrl+A selects everything", "abc", 1, 1, {key(1)}, "abc", 0, 3},
        {"keys that do nothing",
         "abc",
         1,
         1,
         {key(key_up), key(key_down), key(key_enter), key(key_tab), key(key_escape), key(127), key(0x3B1), key(key_f1),
          key(key_pgup), key(key_insert), key(2), key(-'x'), key(-key_left)},
         "abc",
         1,
         1},
    };
    for (const auto& c : cases) {
        Field t(c.text, c.anchor, c.caret);
        for (const event& ev : c.keys) deliver(t.f, ev);
        letGo();
        EXPECT_EQ(t.f.getText(), c.want) << c.name;
        EXPECT_EQ(t.f.caret(), c.wantCaret) << c.name;
        EXPECT_EQ(t.f.selectionStart(), std::min(c.wantAnchor, c.wantCaret)) << c.name;
        EXPECT_EQ(t.f.selectionEnd(), std::max(c.wantAnchor, c.wantCaret)) << c.name;
    }
}

TEST_F(TextFieldTest, OnlyAnActiveFieldTakesKeys) {
    TextField f(fx, fy, fw, fh, "abc");
    f.handle(key('x'));
    f.handle(key(key_backspace));
    EXPECT_EQ(f.getText(), "abc") << "never pressed";
    f.handle(inside);
    EXPECT_TRUE(f.active());
    f.handle(outside);
    EXPECT_FALSE(f.active());
    f.handle(key('x'));
    EXPECT_EQ(f.getText(), "abc") << "after a press outside";
    // A Shift held into the field counts.
    deliver(f, shiftDown);
    f.handle(inside);
    deliver(f, key(key_home));
    EXPECT_EQ(state(f), "\"abc\" caret 0 selection 0..3") << "the press at (60, 60) put the caret at the end";
}

// ---- The clipboard and the maximum length -----------------------------------------

TEST_F(TextFieldTest, CutCopyAndPaste) {
    const struct {
        const char* name;
        const char* text;
        int anchor, caret;
        int max;
        const char* clipBefore;
        std::vector<int> keys;
        std::string want;
        int wantCaret;
        std::string clipAfter;
    } cases[] = {
        {"copy leaves the text", "abcd", 1, 3, 0, "", {3}, "abcd", 3, "bc"},
        {"cut takes it out", "abcd", 3, 1, 0, "", {24}, "ad", 1, "bc"},
        {"copy without a selection leaves the clipboard", "abcd", 2, 2, 0, "old", {3}, "abcd", 2, "old"},
        {"cut without a selection does nothing", "abcd", 2, 2, 0, "old", {24}, "abcd", 2, "old"},
        {"paste at the caret", "abcd", 1, 1, 0, "XY", {22}, "aXYbcd", 3, "XY"},
        {"paste over the selection", "abcd", 1, 3, 0, "XY", {22}, "aXYd", 3, "XY"},
        {"paste of an empty clipboard changes nothing", "abcd", 1, 3, 0, "", {22}, "abcd", 3, ""},
        {"pasted line breaks and tabs become spaces, controls go",
         "",
         0,
         0,
         0,
         "a\r\nb\nc\rd\te\x01\x7F"
         "f",
         {22},
         "a b c d ef",
         10,
         "a\r\nb\nc\rd\te\x01\x7F"
         "f"},
        {"paste stops at the maximum length", "abc", 2, 2, 5, "12345", {22}, "ab12c", 4, "12345"},
        {"paste into a full field does nothing", "abc", 2, 2, 3, "12", {22}, "abc", 2, "12"},
        {"a selection makes room for the paste", "abc", 0, 2, 3, "123", {22}, "12c", 2, "123"},
        {"cut and paste moves text", "abcd", 0, 2, 0, "", {24, key_end, 22}, "cdab", 4, "ab"},
        {"typing stops at the maximum length", "ab", 2, 2, 3, "", {'x', 'y'}, "abx", 3, ""},
        {"at the maximum a selection is still replaced", "abc", 0, 1, 3, "", {'x'}, "xbc", 1, ""},
    };
    for (const auto& c : cases) {
        Field t(c.text, c.anchor, c.caret);
        t.f.setMaxLength(c.max);
        set_clipboard(c.clipBefore);
        for (const int code : c.keys) t.f.handle(key(code));
        EXPECT_EQ(t.f.getText(), c.want) << c.name;
        EXPECT_EQ(t.f.caret(), c.wantCaret) << c.name;
        EXPECT_EQ(clipboard(), c.clipAfter) << c.name;
        // the clipboard keeps the toolkit's bytes as they are
    }
    set_clipboard("\xF5\x80");
    EXPECT_EQ(clipboard(), "\xF5\x80");
}

// ---- The members ------------------------------------------------------------------

TEST_F(TextFieldTest, SetText) {
    const struct {
        const char* name;
        const char* before;
        int max;
        std::string text;
        std::string want;
        int notices;
    } cases[] = {
        {"replaces the text", "old", 0, "new", "new", 1},
        {"the same text gives no notice", "same", 0, "same", "same", 0},
        {"empty", "old", 0, "", "", 1},
        {"line breaks and tabs become spaces", "", 0, "a\r\nb\tc", "a b c", 1},
        {"other controls and 127 are dropped", "", 0,
         std::string("a\x01\x1B\x7F"
                     "b\0c",
                     7),
         "abc", 1},
        {"bytes above 127 stay", "", 0, "\xF5rv\xEDz", "\xF5rv\xEDz", 1},
        {"cut at the maximum length", "", 4, "abcdefgh", "abcd", 1},
        {"no width limit: a long text stays whole", "", 0, std::string(100, 'x'), std::string(100, 'x'), 1},
        {"cut to the same text gives no notice", "abcd", 4, "abcdef", "abcd", 0},
    };
    for (const auto& c : cases) {
        TextField f(fx, fy, fw, fh, c.before);
        f.setMaxLength(c.max);
        int notices = 0;
        f.setOnChange([&] { ++notices; });
        f.setText(c.text);
        EXPECT_EQ(f.getText(), c.want) << c.name;
        EXPECT_EQ(notices, c.notices) << c.name;
        EXPECT_EQ(f.caret(), static_cast<int>(c.want.size())) << c.name << ": the caret at the end";
        EXPECT_EQ(f.selectionStart(), f.selectionEnd()) << c.name << ": no selection";
    }
    // The same text keeps the caret where it is.
    Field t("abc", 1, 1);
    t.f.setText("abc");
    EXPECT_EQ(t.f.caret(), 1);
}

TEST_F(TextFieldTest, SetMaxLength) {
    const struct {
        const char* name;
        int max;
        int anchor, caret;  // in "abcdef", before
        std::string want;
        int wantAnchor, wantCaret;
        int notices;
        int wantMax;
    } cases[] = {
        {"longer than the text: nothing changes", 10, 2, 4, "abcdef", 2, 4, 0, 10},
        {"exactly the length", 6, 2, 4, "abcdef", 2, 4, 0, 6},
        {"shorter: cut, caret and selection with it", 3, 2, 5, "abc", 2, 3, 1, 3},
        {"cut before the selection", 1, 4, 2, "a", 1, 1, 1, 1},
        {"zero: no maximum", 0, 1, 1, "abcdef", 1, 1, 0, 0},
        {"negative: no maximum", -4, 1, 1, "abcdef", 1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        Field t("abcdef", c.anchor, c.caret);
        int notices = 0;
        t.f.setOnChange([&] { ++notices; });
        t.f.setMaxLength(c.max);
        EXPECT_EQ(t.f.getText(), c.want) << c.name;
        EXPECT_EQ(t.f.caret(), c.wantCaret) << c.name;
        EXPECT_EQ(t.f.selectionStart(), std::min(c.wantAnchor, c.wantCaret)) << c.name;
        EXPECT_EQ(t.f.selectionEnd(), std::max(c.wantAnchor, c.wantCaret)) << c.name;
        EXPECT_EQ(notices, c.notices) << c.name;
        EXPECT_EQ(t.f.maxLength(), c.wantMax) << c.name;
    }
    // With no maximum any more, typing goes on.
    Field t("abc", 3, 3);
    t.f.setMaxLength(3);
    t.f.handle(key('x'));
    t.f.setMaxLength(0);
    t.f.handle(key('y'));
    EXPECT_EQ(t.f.getText(), "abcy");
}

TEST_F(TextFieldTest, SelectAndTheSelectedText) {
    const struct {
        int anchor, caret;
        int wantCaret, wantStart, wantEnd;
        std::string selected;
    } cases[] = {
        {1, 3, 3, 1, 3, "bc"},   {3, 1, 1, 1, 3, "bc"},    {2, 2, 2, 2, 2, ""},
        {0, 4, 4, 0, 4, "abcd"}, {-3, 9, 4, 0, 4, "abcd"}, {9, -1, 0, 0, 4, "abcd"},
    };
    for (const auto& c : cases) {
        TextField f(fx, fy, fw, fh, "abcd");
        f.select(c.anchor, c.caret);
        const std::string what = "select(" + std::to_string(c.anchor) + ", " + std::to_string(c.caret) + ")";
        EXPECT_EQ(f.caret(), c.wantCaret) << what;
        EXPECT_EQ(f.selectionStart(), c.wantStart) << what;
        EXPECT_EQ(f.selectionEnd(), c.wantEnd) << what;
        EXPECT_EQ(f.selectedText(), c.selected) << what;
    }
}

TEST_F(TextFieldTest, TheNoticeComesOnceForEachChange) {
    const struct {
        const char* name;
        std::vector<int> keys;
        int notices;
    } cases[] = {
        {"typing, once a key", {'a', 'b', 'c'}, 3},
        {"caret keys and selection give none", {key_left, key_home, key_end, 1, 3, key_lshift, key_left}, 0},
        {"Backspace at the start gives none", {key_home, key_backspace}, 0},
        {"replacing a selection is one change", {1, 'x'}, 1},
        {"cut, then paste", {1, 24, 22}, 2},
    };
    for (const auto& c : cases) {
        Field t("ab", 2, 2);
        int notices = 0;
        t.f.setOnChange([&] { ++notices; });
        for (const int code : c.keys) deliver(t.f, key(code));
        letGo();
        EXPECT_EQ(notices, c.notices) << c.name;
    }
}

// ---- The mouse ----------------------------------------------------------------------

TEST_F(TextFieldTest, PressesDragsAndDoubleClicks) {
    // "hello world, a" fills the room from column 22: boundary p on 22 + 8 p.
    const struct {
        const char* name;
        const char* text;
        std::vector<event> events;
        bool active;
        int anchor, caret;
    } cases[] = {
        {"a press puts the caret on the nearest boundary", "hello world", {pressAt(45, 1000)}, true, 3, 3},
        {"a press on the left half of a character: before it", "hello world", {pressAt(25, 1000)}, true, 0, 0},
        {"on the middle: the left boundary", "hello world", {pressAt(26, 1000)}, true, 0, 0},
        {"on the right half: after it", "hello world", {pressAt(27, 1000)}, true, 1, 1},
        {"right of the text: its end", "hello", {pressAt(110, 1000)}, true, 5, 5},
        {"a drag selects", "hello world", {pressAt(45, 1000), mouse(70, 60, 0), mouse(70, 60, -btn_left)}, true, 3, 6},
        {"a drag leftwards",
         "hello world",
         {pressAt(70, 1000), mouse(45, 60, 0), mouse(40, 60, -btn_left)},
         true,
         6,
         3},
        {"motion after the release selects nothing more",
         "hello world",
         {pressAt(45, 1000), mouse(70, 60, -btn_left), mouse(100, 60, 0)},
         true,
         3,
         3},
        {"Shift+press extends from the caret",
         "hello world",
         {pressAt(45, 1000), mouse(45, 60, -btn_left), shiftDown, pressAt(70, 5000)},
         true,
         3,
         6},
        {"a double click selects the word", "hello world", {pressAt(30, 1000), pressAt(31, 1200)}, true, 0, 5},
        {"on a space: the run of spaces", "ab   cd", {pressAt(45, 1000), pressAt(45, 1100)}, true, 2, 5},
        {"on signs: the run of signs", "a,,b", {pressAt(33, 1000), pressAt(33, 1100)}, true, 1, 3},
        {"letters of the code page count as letters",
         "\xF5rz\xF5-v\xE9"
         "d\xF5",
         {pressAt(30, 1000), pressAt(30, 1100)},
         true,
         0,
         4},
        {"right of the text: the last word", "ab cd", {pressAt(100, 1000), pressAt(100, 1100)}, true, 3, 5},
        {"500 ms apart still counts", "hello world", {pressAt(30, 1000), pressAt(30, 1500)}, true, 0, 5},
        {"501 ms apart does not", "hello world", {pressAt(30, 1000), pressAt(30, 1501)}, true, 1, 1},
        {"4 pixels apart still counts", "hello world", {pressAt(30, 1000), pressAt(34, 1100, 64)}, true, 0, 5},
        {"5 pixels apart does not", "hello world", {pressAt(30, 1000), pressAt(35, 1100)}, true, 2, 2},
        {"a third press starts over",
         "hello world",
         {pressAt(30, 1000), pressAt(30, 1100), pressAt(30, 1200)},
         true,
         1,
         1},
        {"a press outside in between breaks the pair",
         "hello world",
         {pressAt(30, 1000), pressAt(300, 1050), pressAt(30, 1100)},
         true,
         1,
         1},
        {"a press outside deactivates", "hello", {pressAt(45, 1000), outside}, false, 3, 3},
        {"other buttons do nothing", "hello", {mouse(45, 60, btn_right), mouse(45, 60, btn_middle)}, false, 5, 5},
        {"on the frame is outside", "hello", {press(20, 60), press(60, 50)}, false, 5, 5},
    };
    for (const auto& c : cases) {
        TextField f(fx, fy, fw, fh, c.text);
        for (const event& ev : c.events) deliver(f, ev);
        letGo();
        EXPECT_EQ(f.active(), c.active) << c.name;
        EXPECT_EQ(f.caret(), c.caret) << c.name;
        EXPECT_EQ(f.selectionStart(), std::min(c.anchor, c.caret)) << c.name;
        EXPECT_EQ(f.selectionEnd(), std::max(c.anchor, c.caret)) << c.name;
    }
}

TEST_F(TextFieldTest, ADragPastAnEndScrolls) {
    // 20 characters; the caret at the end shows the last 11.
    TextField f(fx, fy, fw, fh, "abcdefghijklmnopqrst");
    ASSERT_EQ(f.firstVisible(), 9);
    f.handle(pressAt(columnOf(5), 1000));  // on the boundary after 'n', index 14
    ASSERT_EQ(f.caret(), 14);
    // Left of the text: each motion one character before the first shown.
    for (int i = 0; i < 3; ++i) f.handle(mouse(fx + 1, 60, 0));
    EXPECT_EQ(f.caret(), 6) << "one character a motion";
    EXPECT_EQ(f.firstVisible(), 6) << "scrolled along";
    for (int i = 0; i < 20; ++i) f.handle(mouse(5, 60, 0));
    EXPECT_EQ(f.caret(), 0);
    EXPECT_EQ(f.firstVisible(), 0);
    EXPECT_EQ(f.selectionEnd(), 14) << "the anchor stays where the press was";
    for (int i = 0; i < 30; ++i) f.handle(mouse(500, 60, 0));
    EXPECT_EQ(f.caret(), 20);
    EXPECT_EQ(f.firstVisible(), 9);
    f.handle(mouse(500, 60, -btn_left));
    f.handle(mouse(5, 60, 0));
    EXPECT_EQ(f.caret(), 20) << "the drag ended with the release";
}

// ---- On screen ------------------------------------------------------------------------

// The face of the field as the rules draw it, for comparison: `shown` from
// column 22, the caret's stroke on boundary `caret` of it (-1: none).
::testing::AssertionResult faceShows(const std::string& shown, int caret) {
    std::vector<std::uint32_t> got;
    for (int y = fy + 1; y <= fy + fh - 2; ++y)
        for (int x = fx + 1; x <= fx + fw - 2; ++x) got.push_back(at(x, y));
    gout << move_to(fx + 1, fy + 1) << color(0, 0, 0) << box(fw - 2, fh - 2);
    gout << move_to(fx + 2, fy + 20) << color(255, 255, 255) << text(shown);
    if (caret >= 0) gout << move_to(columnOf(caret) - 4, fy + 20) << text("|");
    std::size_t i = 0;
    for (int y = fy + 1; y <= fy + fh - 2; ++y)
        for (int x = fx + 1; x <= fx + fw - 2; ++x, ++i)
            if (got[i] != at(x, y))
                return ::testing::AssertionFailure()
                       << "\"" << shown << "\" with the caret on " << caret << ": expected " << hex(at(x, y))
                       << ", got " << hex(got[i]) << " at (" << x << ", " << y << ")";
    return ::testing::AssertionSuccess();
}

TEST_F(TextFieldTest, LooksLikeATextBox) {
    TextField f(fx, fy, fw, fh, "ab");
    f.draw();
    EXPECT_TRUE(area_is(fx, fy, fx + fw - 1, fy, white)) << "top";
    EXPECT_TRUE(area_is(fx, fy + fh - 1, fx + fw - 1, fy + fh - 1, white)) << "bottom";
    EXPECT_TRUE(area_is(fx, fy, fx, fy + fh - 1, white)) << "left";
    EXPECT_TRUE(area_is(fx + fw - 1, fy, fx + fw - 1, fy + fh - 1, white)) << "right";
    EXPECT_TRUE(pixel_is(fx + fw, 60, backdrop));
    EXPECT_TRUE(faceShows("ab", -1)) << "inactive: no caret";

    f.handle(pressAt(columnOf(1), 1000));
    clear();
    f.draw();
    EXPECT_TRUE(faceShows("ab", 1)) << "active: the caret between a and b";
    // The stroke of "|" lies on the boundary's own column, rows 60..70.
    EXPECT_TRUE(area_is(columnOf(1), 60, columnOf(1), 70, white));

    // At the window's left edge too, where a "|" drawn from its cell would start off the window.
    TextField edge(0, 100, 100, 30, "ab");
    edge.handle(press(3, 110));
    ASSERT_EQ(edge.caret(), 0);
    clear();
    edge.draw();
    EXPECT_TRUE(area_is(2, 110, 2, 120, white));
    EXPECT_TRUE(no_mismatch(cellMismatch(gout, 10, 120, 'b', black))) << "the text beside it";
}

TEST_F(TextFieldTest, TheSelectionShowsInverted) {
    Field t("abcd", 1, 3);
    clear();
    t.f.draw();
    // Columns 30..45 (b and c), rows 57..73 (the cells): white, the letters black.
    for (int x = columnOf(1); x < columnOf(3); ++x)
        for (int y = 57; y <= 73; ++y) {
            const int k = (x - columnOf(0)) % 8;
            const unsigned char ch = "abcd"[(x - columnOf(0)) / 8];
            const std::uint32_t want = Glyphs::get().ink(ch, k, y - 57) ? black : white;
            ASSERT_TRUE(pixel_is(x, y, want)) << "selected " << ch;
        }
    EXPECT_TRUE(no_mismatch(cellMismatch(gout, columnOf(0), 70, 'a', black))) << "unselected a";
    EXPECT_TRUE(pixel_is(columnOf(3), 65, white)) << "the caret right of the selection";
    EXPECT_TRUE(pixel_is(columnOf(1) - 1, 57, black)) << "nothing left of it";
    // The caret at the selection's start is drawn black on it.
    t.f.select(3, 1);
    clear();
    t.f.draw();
    EXPECT_TRUE(pixel_is(columnOf(1), 65, black));
    // Inactive, neither shows.
    t.f.handle(outside);
    clear();
    t.f.draw();
    EXPECT_TRUE(faceShows("abcd", -1));
}

TEST_F(TextFieldTest, TheCaretStaysVisibleWhenScrolled) {
    const std::string all = "abcdefghijklmnopqrst";
    TextField f(fx, fy, fw, fh, "");
    f.handle(pressAt(60, 1000));
    for (const char c : all) f.handle(key(c));

    // At the end the last 11 characters show, the caret right after them,
    // one black column short of the frame's inner column.
    EXPECT_EQ(f.firstVisible(), 9);
    clear();
    f.draw();
    EXPECT_TRUE(faceShows(all.substr(9), roomChars));
    EXPECT_TRUE(area_is(columnOf(11), 60, columnOf(11), 70, white)) << "the caret";
    EXPECT_LE(columnOf(11), fx + fw - 3) << "inside the face, off the frame";
    EXPECT_TRUE(area_is(fx + fw - 2, fy + 1, fx + fw - 2, fy + fh - 2, black)) << "the column by the frame";

    // Home shows the start; Left from the end walks into view without a jump.
    f.handle(key(key_home));
    clear();
    f.draw();
    EXPECT_EQ(f.firstVisible(), 0);
    EXPECT_TRUE(faceShows(all.substr(0, 11), 0));
    f.handle(key(key_end));
    for (int i = 0; i < 12; ++i) f.handle(key(key_left));
    EXPECT_EQ(f.caret(), 8);
    EXPECT_EQ(f.firstVisible(), 8) << "the view follows the caret by the fewest characters";
    clear();
    f.draw();
    EXPECT_TRUE(faceShows(all.substr(8, 11), 0));

    // Deleting at the end pulls hidden text back in rather than leave room blank.
    f.handle(key(key_end));
    for (int i = 0; i < 5; ++i) f.handle(key(key_backspace));
    EXPECT_EQ(f.getText(), all.substr(0, 15));
    EXPECT_EQ(f.firstVisible(), 4);
    clear();
    f.draw();
    EXPECT_TRUE(faceShows(all.substr(4, 11), 11));
}

TEST_F(TextFieldTest, DisabledItIsGreyedWithoutItsCaret) {
    Field t("ab", 2, 0);  // "ab" selected, the caret before a
    t.f.setEnabled(false);
    clear();
    t.f.draw();
    EXPECT_TRUE(pixel_is(fx, fy, 0x808080)) << "the frame";
    EXPECT_FALSE(has_colour(fx + 1, fy + 1, fx + fw - 2, fy + fh - 2, white)) << "no white on the face";
    EXPECT_TRUE(has_colour(columnOf(0), 57, columnOf(2) - 1, 73, 0x808080)) << "the text, grey";
    t.f.setEnabled(true);
    clear();
    t.f.draw();
    EXPECT_TRUE(area_is(columnOf(0), 57, columnOf(0), 59, white)) << "the selection again";
}

TEST_F(TextFieldTest, AResizeKeepsTheCaretInView) {
    TextField f(fx, fy, fw, fh, "abcdefghijklmnopqrst");
    f.handle(pressAt(60, 1000));
    f.handle(key(key_end));
    ASSERT_EQ(f.firstVisible(), 9);
    // 60 pixels wide: room for 55 pixels, six characters.
    f.resize(60, fh);
    EXPECT_EQ(f.firstVisible(), 14);
    clear();
    f.draw();
    EXPECT_TRUE(area_is(columnOf(6), 60, columnOf(6), 70, white)) << "the caret after the sixth shown";
    EXPECT_TRUE(no_mismatch(cellMismatch(gout, columnOf(5), 70, 't', black)));
    EXPECT_TRUE(area_is(columnOf(6) + 1, fy + 1, fx + 60 - 2, fy + fh - 2, black)) << "nothing more";
}

// ---- On a form ------------------------------------------------------------------------

TEST_F(TextFieldTest, FollowsTheFocusWhenTheFormAsks) {
    Form form;
    TextField a(20, 50, 100, 30, ""), b(20, 100, 100, 30, "");
    form.add(a);
    form.add(b);
    form.setTabFocus(true);
    form.setFocusActivation(true);
    form.pass(key(key_tab));
    EXPECT_TRUE(a.active());
    form.pass(key('x'));
    form.pass(key(key_tab));
    EXPECT_FALSE(a.active());
    EXPECT_TRUE(b.active());
    form.pass(key('y'));
    EXPECT_EQ(a.getText(), "x");
    EXPECT_EQ(b.getText(), "y");
}

// Shift is the keyboard's, not what the field heard of it: Shift+Tab takes
// the focus away with Shift down and the release goes to another widget, or
// brings it with Shift already down.
TEST_F(TextFieldTest, ShiftIsTheKeyboardsWhereverItsKeysWent) {
    enum script { leftByShiftTab, enteredByShiftTab };
    const struct {
        const char* name;
        script how;
        std::vector<int> keys;  // in a, with the caret at the end of "abcd"; none: a press at boundary 2
        std::string want;
        int wantAnchor, wantCaret;
    } cases[] = {
        {"left by Shift+Tab, back by Tab: Left moves", leftByShiftTab, {key_left}, "abcd", 3, 3},
        {"Home moves", leftByShiftTab, {key_home}, "abcd", 0, 0},
        {"End moves", leftByShiftTab, {key_left, 'x', key_left, key_end}, "abcxd", 5, 5},
        {"a press inside moves the caret", leftByShiftTab, {}, "abcd", 2, 2},
        {"entered by Shift+Tab with Shift down: Left selects", enteredByShiftTab, {key_left}, "abcd", 4, 3},
        {"Home selects to the start", enteredByShiftTab, {key_home}, "abcd", 4, 0},
        {"a press inside extends from the caret", enteredByShiftTab, {}, "abcd", 4, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Form form;
        TextField a(20, 50, 100, 30, ""), b(20, 100, 100, 30, "");
        form.add(a);
        form.add(b);
        form.setTabFocus(true);
        form.setFocusActivation(true);
        ASSERT_TRUE(kit::key(key_tab));  // to a
        ASSERT_TRUE(kit::type("abcd"));
        if (c.how == leftByShiftTab) {
            ASSERT_TRUE(kit::key_press(key_lshift));
            ASSERT_TRUE(kit::key(key_tab));  // back to b, Shift down
            ASSERT_TRUE(kit::key_release(key_lshift));
            ASSERT_TRUE(kit::key(key_tab));  // to a again
        } else {
            ASSERT_TRUE(kit::key(key_tab));  // to b
            ASSERT_TRUE(kit::key_press(key_lshift));
            ASSERT_TRUE(kit::key(key_tab));  // back to a, Shift still down
        }
        for (const int code : c.keys) ASSERT_TRUE(kit::key(code));
        if (c.keys.empty()) {
            ASSERT_TRUE(kit::click(columnOf(2), 60));
        }
        kit::run(form);
        ASSERT_EQ(form.focus(), &a);
        EXPECT_EQ(a.getText(), c.want);
        EXPECT_EQ(a.caret(), c.wantCaret);
        EXPECT_EQ(a.selectionStart(), std::min(c.wantAnchor, c.wantCaret));
        EXPECT_EQ(a.selectionEnd(), std::max(c.wantAnchor, c.wantCaret));
        letGo();
    }
}

// A hand-made event carries no modifiers: gin's hold for it, and a Shift
// key built by hand holds nothing.
TEST_F(TextFieldTest, HandMadeKeysTakeShiftFromGin) {
    Field plain("abc", 3, 3);
    plain.f.handle(shiftDown);
    plain.f.handle(key(key_left));
    EXPECT_EQ(state(plain.f), "\"abc\" caret 2 selection 2..2") << "a Shift key event by hand";

    Field held("abc", 3, 3);
    ASSERT_TRUE(kit::key_press(key_rshift));
    event ev;
    ASSERT_TRUE(kit::next_event(ev));  // gin now holds Shift; the field never heard of it
    held.f.handle(key(key_left));
    held.f.handle(key(key_left));
    EXPECT_EQ(state(held.f), "\"abc\" caret 1 selection 1..3") << "Shift held on gin";
    held.f.handle(shiftUp);
    held.f.handle(key(key_right));
    EXPECT_EQ(state(held.f), "\"abc\" caret 2 selection 2..3") << "a release by hand lets go of nothing";
}

TEST_F(TextFieldTest, TypingThroughTheRealEventPath) {
    Form form;
    TextField f(fx, fy, fw, fh, "");
    form.add(f);
    set_clipboard("");
    ASSERT_TRUE(kit::click(60, 60));
    ASSERT_TRUE(kit::type("hello"));
    ASSERT_TRUE(kit::key_press(key_lshift));
    ASSERT_TRUE(kit::key(key_left));
    ASSERT_TRUE(kit::key(key_left));
    ASSERT_TRUE(kit::key_release(key_lshift));
    ASSERT_TRUE(kit::key(24));
    ASSERT_TRUE(kit::key(key_home));
    ASSERT_TRUE(kit::key(22));
    kit::run(form);
    EXPECT_EQ(f.getText(), "lohel");
    EXPECT_EQ(clipboard(), "lo");
}

}  // namespace
