// NumericUpDown: the field, the two squares and their chevrons at exact
// coordinates, the strict hit zones of the buttons, single and page steps
// against the bounds (the ends of int included), and the shown text.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "numericupdown.hpp"
#include "support.hpp"

using namespace support;
using namespace genv;

namespace {

// Adds nothing of its own to Screen; it names the suite. Each test builds its own widgets, so no
// value, text or notice handler carries over from one test to the next. Tests of the look call
// draw and read pixels back, while tests of stepping feed events to handle and read getValue
// without drawing.
class NumericUpDownTest : public Screen {};

// Steps a new widget from its lower bound to `value`, without the bound checks of handle.
void start_at(NumericUpDown& n, int minv, int value) {
    // The distance is kept in 64 bits because it can exceed int: from INT_MIN to INT_MAX it is
    // 4294967295. incValue takes an int, so that distance goes in three steps, INT_MAX, INT_MAX
    // and 1, and the value passes through -1 and INT_MAX - 1 without overflowing. A value at or
    // below minv gives no step and leaves the widget where it started.
    for (std::int64_t left = std::int64_t{value} - minv; left > 0;) {
        const int step = left > INT_MAX ? INT_MAX : static_cast<int>(left);
        n.incValue(step);
        left -= step;
    }
    // incValue alone leaves the shown text behind, so it is brought into line here.
    n.setStringValue();
}

// The demo widget at (20, 90), 60 x 30: squares of 15 at columns 65..79, the
// up one on rows 90..104, the down one on rows 105..119.
TEST_F(NumericUpDownTest, SquaresAndChevronsAtTheirPixels) {
    NumericUpDown n(20, 90, 60, 30, 5, 100);
    n.draw();

    // Chevron pixels, row by row: each stroke steps one row per pixel, so
    // every row between tip and base holds exactly one pixel of each stroke.
    for (int y = 90; y <= 120; ++y) {
        std::vector<int> cols;
        // The scan is wider than the squares on both sides, so a stray chevron pixel beside them
        // makes the row fail too.
        for (int x = 60; x <= 85; ++x)
            if (at(x, y) == chevron) cols.push_back(x);
        std::vector<int> want;
        // Both tips are in column 73: the up chevron's on row 90, the down chevron's on row 120.
        // Their bases meet on row 105, in columns 65 and 80, so the two chevrons give just two
        // pixels there.
        if (y == 90 || y == 120)
            want = {73};
        else if (y == 105)
            want = {65, 80};
        if (!want.empty()) {
            EXPECT_EQ(cols, want) << "chevron columns on row " << y;
        } else {
            // Stops the test on a wrong count, because the next check indexes cols[0] and cols[1].
            ASSERT_EQ(cols.size(), 2u) << "chevron pixels on row " << y;
            EXPECT_TRUE(65 <= cols[0] && cols[0] <= 73 && 73 <= cols[1] && cols[1] <= 80)
                << "row " << y << ": expected one pixel in 65..73 and one in 73..80, got " << cols[0] << " and "
                << cols[1];
        }
    }

    // Everything else in and around the squares: white frames, black interiors.
    for (int y = 88; y <= 122; ++y)
        for (int x = 63; x <= 82; ++x) {
            // Chevron strokes cross the frames and the interiors, so their pixels would match
            // neither colour; the loop above has checked where they lie.
            if (at(x, y) == chevron) continue;
            std::uint32_t want = backdrop;
            if (x < 65 && 90 <= y && y <= 119)
                want = (y == 90 || y == 119) ? white : black;  // the field's frame and face
            else if (65 <= x && x <= 79 && 90 <= y && y <= 119) {
                // Row 105 starts the down square, so row 104 is the up square's bottom frame (90 +
                // 14) and row 105 the down square's top one. At column 70 both are white, while
                // row 100 is black.
                const int top = y < 105 ? 90 : 105;
                want = (x == 65 || x == 79 || y == top || y == top + 14) ? white : black;
            }
            EXPECT_TRUE(pixel_is(x, y, want));
        }

    EXPECT_TRUE(area_is(20, 90, 20, 119, white)) << "left frame";
    EXPECT_TRUE(area_is(21, 91, 21, 118, black)) << "face";
    EXPECT_EQ(inked_cells(22, 110), 1) << "\"5\" from (22, 110)";
    EXPECT_TRUE(text_drawn_as(21, 91, 64, 118, 22, 110, "5", black));
}

// No event or setter comes before the draw, so both the value and its text must be set by
// construction. The minus sign fills a cell of its own, hence three for "-20".
TEST_F(NumericUpDownTest, ShowsTheLowerBoundAtStart) {
    NumericUpDown n(20, 130, 60, 30, -20, 50);
    EXPECT_EQ(n.getValue(), -20);
    n.draw();
    EXPECT_EQ(inked_cells(22, 150), 3) << "\"-20\" from (22, 150)";
}

// Value and shown text are separate state: incValue moves only the first, and handle refreshes the
// second even for an event that steps nothing.
TEST_F(NumericUpDownTest, TextFollowsTheValueOnlyThroughHandleOrSetStringValue) {
    NumericUpDown n(20, 90, 60, 30, 5, 100);
    n.incValue(5);
    EXPECT_EQ(n.getValue(), 10);
    n.draw();
    EXPECT_EQ(inked_cells(22, 110), 1) << "still \"5\" after incValue alone";
    // A motion far outside the widget: the value stays 10, and only the text changes.
    n.handle(mouse(300, 300, 0));
    clear();
    n.draw();
    EXPECT_EQ(inked_cells(22, 110), 2) << "\"10\" after any event";
}

// Single steps may land on a bound, but a page step of 10 must end strictly inside both. In
// 5..100, page up from 89 gives 99, while from 90 it would give 100 and is refused whole, not
// shortened. Downwards in -20..50, -9 goes to -19 and -10 stays.
TEST_F(NumericUpDownTest, StepsStayWithinTheBounds) {
    // With the widget at (20, 90), these points lie well inside the up and the down square, away
    // from the edges tested further on.
    const event up_click = press(70, 95), down_click = press(70, 110);
    const event up = key(key_up), down = key(key_down), pgup = key(key_pgup), pgdn = key(key_pgdn);
    const struct {
        const char* name;
        int minv, maxv, start;
        std::vector<event> events;
        int want;
    } cases[] = {
        {"up click", 5, 100, 50, {up_click}, 51},
        {"down click", 5, 100, 50, {down_click}, 49},
        {"press and release step once", 5, 100, 50, {up_click, mouse(70, 95, -btn_left)}, 51},
        {"up arrow", 5, 100, 50, {up}, 51},
        {"down arrow", 5, 100, 50, {down}, 49},
        {"single steps reach the upper bound", 5, 100, 99, {up_click, up_click, up}, 100},
        {"single steps reach the lower bound", 5, 100, 6, {down, down_click, down}, 5},
        {"page up strictly inside", 5, 100, 89, {pgup}, 99},
        {"page up that would reach the bound", 5, 100, 90, {pgup}, 90},
        {"page up twice from 85", 5, 100, 85, {pgup, pgup}, 95},
        {"page down that would reach the bound", 5, 100, 15, {pgdn}, 15},
        {"page down from 10", 5, 100, 10, {pgdn}, 10},
        {"page down from 20", 5, 100, 20, {pgdn}, 10},
        {"down arrow at a negative lower bound", -20, 50, -20, {down, down_click}, -20},
        {"page down from -9", -20, 50, -9, {pgdn}, -19},
        {"page down from -10", -20, 50, -10, {pgdn}, -10},
        {"lower bound above the upper", 10, 5, 10, {up, up_click, down, down_click, pgup, pgdn}, 10},
        // The page tests must not overflow near the ends of int.
        {"page up near INT_MAX", INT_MAX - 20, INT_MAX, INT_MAX - 5, {pgup}, INT_MAX - 5},
        {"page up to just below INT_MAX", INT_MAX - 20, INT_MAX, INT_MAX - 11, {pgup}, INT_MAX - 1},
        {"single steps up to INT_MAX", INT_MAX - 20, INT_MAX, INT_MAX - 1, {up, up_click, up}, INT_MAX},
        {"page down near INT_MIN", INT_MIN, INT_MIN + 20, INT_MIN + 5, {pgdn}, INT_MIN + 5},
        {"page down to just above INT_MIN", INT_MIN, INT_MIN + 20, INT_MIN + 11, {pgdn}, INT_MIN + 1},
        {"single steps down to INT_MIN", INT_MIN, INT_MIN + 20, INT_MIN + 1, {down, down_click, down}, INT_MIN},
        {"full range at INT_MAX", INT_MIN, INT_MAX, INT_MAX, {pgup, up, up_click}, INT_MAX},
        {"full range ten below INT_MAX", INT_MIN, INT_MAX, INT_MAX - 10, {pgup}, INT_MAX - 10},
        {"full range at INT_MIN", INT_MIN, INT_MAX, INT_MIN, {pgdn, down, down_click}, INT_MIN},
        {"full range ten above INT_MIN", INT_MIN, INT_MAX, INT_MIN + 10, {pgdn}, INT_MIN + 10},
    };
    for (const auto& c : cases) {
        NumericUpDown n(20, 90, 60, 30, c.minv, c.maxv);
        // start_at sends no events, so the row's own events are the only ones this widget handles.
        start_at(n, c.minv, c.start);
        for (const auto& ev : c.events) n.handle(ev);
        EXPECT_EQ(n.getValue(), c.want) << c.name;
    }
}

// A button's hit zone leaves out its left column and top row but takes in its right column and
// bottom row: x from 66 to 79, y from 91 to 104 for up and from 106 to 119 for down. Releases
// carry the negated button or key code and must not step. Starting at 50, far from both bounds, a
// wrong step of 1 or 10 would show instead of being refused.
TEST_F(NumericUpDownTest, OnlyLeftPressesStrictlyInsideAButtonStep) {
    const struct {
        const char* name;
        event ev;
        int want;  // from 50
    } cases[] = {
        {"up: first pixel inside", press(66, 91), 51},
        {"up: last pixel inside", press(79, 104), 51},
        {"down: first pixel inside", press(66, 106), 49},
        {"down: last pixel inside", press(79, 119), 49},
        {"the column where the buttons start", press(65, 95), 50},
        {"the column right of the widget", press(80, 95), 50},
        {"the row between the buttons", press(70, 105), 50},
        {"the top row", press(70, 90), 50},
        {"the row below the widget", press(70, 120), 50},
        {"the value field", press(40, 100), 50},
        {"right press on up", mouse(70, 95, btn_right), 50},
        {"middle press on up", mouse(70, 95, btn_middle), 50},
        {"wheel up on up", mouse(70, 95, btn_wheelup), 50},
        {"wheel down on down", mouse(70, 110, btn_wheeldown), 50},
        {"release on up", mouse(70, 95, -btn_left), 50},
        {"motion on up", mouse(70, 95, 0), 50},
        {"up arrow release", key(-key_up), 50},
        {"page up release", key(-key_pgup), 50},
        {"other keys", key(key_right), 50},
        {"Enter", key(key_enter), 50},
        {"timer", kit::timer_event(100), 50},
    };
    for (const auto& c : cases) {
        NumericUpDown n(20, 90, 60, 30, 5, 100);
        start_at(n, 5, 50);
        n.handle(c.ev);
        EXPECT_EQ(n.getValue(), c.want) << c.name;
    }
}

// With crossed bounds the lower one wins: in 10..5, capping 20 to 5 and then raising it to 10
// gives the expected 10.
TEST_F(NumericUpDownTest, SetValueClampsToTheBoundsAndShowsTheValue) {
    const struct {
        int minv, maxv, value, want;
    } cases[] = {
        {5, 100, 50, 50},
        {5, 100, 5, 5},
        {5, 100, 100, 100},
        {5, 100, 4, 5},
        {5, 100, 101, 100},
        {5, 100, INT_MIN, 5},
        {5, 100, INT_MAX, 100},
        {-20, 50, -7, -7},
        {-20, 50, -21, -20},
        {-20, 50, 1000, 50},
        {7, 7, 3, 7},
        {7, 7, 9, 7},
        {INT_MIN, INT_MAX, INT_MIN, INT_MIN},
        {INT_MIN, INT_MAX, INT_MAX, INT_MAX},
        // Crossed bounds: the value stays at the lower one, as stepping leaves it.
        {10, 5, 7, 10},
        {10, 5, 3, 10},
        {10, 5, 20, 10},
    };
    for (const auto& c : cases) {
        NumericUpDown n(20, 90, 60, 30, c.minv, c.maxv);
        n.setValue(c.value);
        const std::string what = "setValue(" + std::to_string(c.value) + ") in [" + std::to_string(c.minv) + ", " +
                                 std::to_string(c.maxv) + "]";
        EXPECT_EQ(n.getValue(), c.want) << what;
        // Reading through a const reference makes the test fail to compile if a getter stops being
        // const.
        const NumericUpDown& k = n;
        EXPECT_EQ(k.getValue(), c.want) << what;
        EXPECT_EQ(k.getMinValue(), c.minv) << what;
        EXPECT_EQ(k.getMaxValue(), c.maxv) << what;
        // All rows draw at the same place, so the previous row's text is wiped first.
        clear();
        n.draw();
        // No event or setStringValue comes between setValue and draw, so setValue has to refresh
        // the text itself, unlike incValue.
        EXPECT_TRUE(text_drawn_as(21, 91, 61, 118, 22, 110, std::to_string(c.want), black))
            << what << ": the shown text follows at once";
    }
}

// handle must step from the value setValue left: 100 refuses a step up and pages down to 90, and 6
// steps down to 5, where the second arrow is refused.
TEST_F(NumericUpDownTest, StepsGoOnFromASetValue) {
    NumericUpDown n(20, 90, 60, 30, 5, 100);
    n.setValue(100);
    n.handle(key(key_up));
    EXPECT_EQ(n.getValue(), 100);
    n.handle(key(key_pgdn));
    EXPECT_EQ(n.getValue(), 90);
    n.setValue(6);
    n.handle(key(key_down));
    n.handle(key(key_down));
    EXPECT_EQ(n.getValue(), 5);
}

// A notice means the value really changed, not that an event or a setValue call came in. The first
// row passes through 51, 52, 51, 61 and 51, which makes five notices although the net change is 1.
TEST_F(NumericUpDownTest, TheNoticeRunsOnceForEachChangeOfTheValue) {
    const event up_click = press(70, 95);
    const struct {
        const char* name;
        int start;
        std::vector<event> events;
        int notices;
    } cases[] = {
        {"each step", 50, {up_click, key(key_up), key(key_down), key(key_pgup), key(key_pgdn)}, 5},
        {"steps refused at the bounds", 100, {up_click, key(key_up), key(key_pgup)}, 0},
        {"page steps refused strictly inside", 95, {key(key_pgup)}, 0},
        {"releases, motion, other buttons, keys and the timer",
         50,
         {mouse(70, 95, -btn_left), mouse(70, 95, 0), mouse(70, 95, btn_right), key(-key_up), key(key_enter),
          kit::timer_event(100)},
         0},
    };
    for (const auto& c : cases) {
        NumericUpDown n(20, 90, 60, 30, 5, 100);
        // The start is set before the handler is attached, so this change is not counted.
        n.setValue(c.start);
        int notices = 0, seen = 0;
        n.setOnChange([&] {
            ++notices;
            // Reads the value from inside the notice, to show whether the change has already been
            // made by then.
            seen = n.getValue();
        });
        for (const auto& ev : c.events) n.handle(ev);
        EXPECT_EQ(notices, c.notices) << c.name;
        // Without a notice, seen is still its initial 0 and says nothing about the widget.
        if (notices > 0) {
            EXPECT_EQ(seen, n.getValue()) << c.name << ": the notice comes after the change";
        }
    }

    // A new widget already stands at its lower bound 5, so setting 5, or -3 clamped to 5, changes
    // nothing.
    NumericUpDown n(20, 90, 60, 30, 5, 100);
    int notices = 0;
    n.setOnChange([&] { ++notices; });
    n.setValue(5);
    EXPECT_EQ(notices, 0) << "setValue to the value it has";
    n.setValue(-3);
    EXPECT_EQ(notices, 0) << "setValue clamped to the value it has";
    n.setValue(42);
    EXPECT_EQ(notices, 1) << "setValue to a new value";
    n.setValue(1000);
    n.setValue(2000);
    // 1000 moves the value from 42 to 100 and gives the second notice; 2000 clamps to the same 100
    // and adds none.
    EXPECT_EQ(notices, 2) << "setValue clamped to the upper bound, twice";
}

}  // namespace
