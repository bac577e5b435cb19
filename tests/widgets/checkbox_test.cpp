// CheckBox: the two-pixel frame, the X of two-pixel strokes while ticked, and
// the toggles by left press, Enter and Space.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checkbox.hpp"
#include "support.hpp"

using namespace support;
using namespace genv;

namespace {

// Adds nothing to Screen; it gives these tests a gtest suite name of their own.
class CheckBoxTest : public Screen {};

// A 20 x 20 box at (100, 100) pixel by pixel: the frame two pixels wide, then
// the interior, white on the four 45-degree strokes while ticked, black elsewhere.
::testing::AssertionResult square_box_is(bool ticked) {
    // The scan takes in two pixels of backdrop on every side, 98..121 against the box's 100..119,
    // so painting just outside the box fails as well.
    for (int y = 98; y < 122; ++y)
        for (int x = 98; x < 122; ++x) {
            // Offsets from the box's corner, 0..19 inside it and negative or above 19 in the
            // margin.
            const int i = x - 100, j = y - 100;
            std::uint32_t want = backdrop;
            if (0 <= i && i < 20 && 0 <= j && j < 20) {
                // Offsets 0, 1, 18 and 19 are frame, which leaves 2..17 as the interior.
                const bool frame = i < 2 || i > 17 || j < 2 || j > 17;
                const int k = j - 4;  // step along the strokes, 0..11
                // Two strokes lean right and two lean left. At k = 0 (row offset 4) they cover
                // columns 4, 5, 15 and 16, at k = 5 they meet in 9, 10 and 11, and at k = 11 (row
                // offset 15) they are back at 4, 5, 15 and 16. Row offsets 2, 3, 16 and 17 stay
                // black.
                const bool stroke = 0 <= k && k <= 11 && (i == 4 + k || i == 5 + k || i == 16 - k || i == 15 - k);
                // The conditional binds last, so the whole `||` expression picks white or black.
                // Points outside the box skip this and keep the backdrop.
                want = frame || (ticked && stroke) ? white : black;
            }
            const std::string m = kit::pixel_mismatch(gout, x, y, want);
            // Stops at the first wrong pixel in row order, so the message names a single place.
            if (!m.empty()) return ::testing::AssertionFailure() << (ticked ? "ticked" : "clear") << " box: " << m;
        }
    return ::testing::AssertionSuccess();
}

// Also fixes the starting state: a new box is not ticked.
TEST_F(CheckBoxTest, ClearBoxIsFrameAndBlackInterior) {
    CheckBox c(100, 100, 20, 20);
    EXPECT_FALSE(c.is_checked());
    c.draw();
    EXPECT_TRUE(square_box_is(false));
}

TEST_F(CheckBoxTest, TickedSquareBoxDrawsTheXCornerToCorner) {
    CheckBox c(100, 100, 20, 20);
    // A new box is clear, so a single press inside is enough to tick it.
    c.handle(press(110, 110));
    c.draw();
    EXPECT_TRUE(square_box_is(true));
}

TEST_F(CheckBoxTest, TickedWideBoxStrokesEndTwoPixelsInsideTheFrame) {
    CheckBox c(200, 300, 40, 20);
    // Space ticks the box with no mouse event before it; the box itself asks for no focus.
    c.handle(key(key_space));
    c.draw();
    // Each stroke from its start on row 304 to its end on row 315.
    const struct { int x0, x1; } strokes[] = {{204, 235}, {205, 236}, {236, 205}, {235, 204}};
    // The first two strokes run to the right and the last two to the left, each crossing 31
    // columns in 11 rows. That is no whole number of columns per row, so only the ends are
    // compared and not the pixels between.
    for (const auto& s : strokes) {
        EXPECT_TRUE(pixel_is(s.x0, 304, white)) << "stroke start";
        EXPECT_TRUE(pixel_is(s.x1, 315, white)) << "stroke end";
    }
    // The strokes end on columns 204, 205, 235 and 236 of row 315, so 203 and 237 are the first
    // columns beyond them, still inside the frame.
    EXPECT_TRUE(pixel_is(203, 315, black)) << "no overshoot to the left";
    EXPECT_TRUE(pixel_is(237, 315, black)) << "no overshoot to the right";
    EXPECT_TRUE(area_is(202, 302, 237, 303, black)) << "above the strokes";
    EXPECT_TRUE(area_is(202, 316, 237, 317, black)) << "below the strokes";
    EXPECT_TRUE(area_is(200, 300, 239, 301, white)) << "top frame";
    EXPECT_TRUE(area_is(238, 300, 239, 319, white)) << "right frame";
}

// Each toggle flips the state, so an even number of them ends clear: two presses, or Space then
// Enter, give false. The accepted area is 100 < x < 120 and 100 < y < 120, which takes in column
// 119 and row 119 but not column 100 or row 100.
TEST_F(CheckBoxTest, TogglesOnLeftPressInsideEnterAndSpaceOnly) {
    const struct {
        const char* name;
        std::vector<event> events;
        bool want;
    } cases[] = {
        {"left press inside", {press(110, 110)}, true},
        {"second left press", {press(110, 110), press(110, 110)}, false},
        {"press and release", {press(110, 110), mouse(110, 110, -btn_left)}, true},
        {"left press on the right column", {press(119, 110)}, true},
        {"left press on the bottom row", {press(110, 119)}, true},
        {"left press on the left column", {press(100, 110)}, false},
        {"left press on the top row", {press(110, 100)}, false},
        {"left press just past the right", {press(120, 110)}, false},
        {"right press inside", {mouse(110, 110, btn_right)}, false},
        {"middle press inside", {mouse(110, 110, btn_middle)}, false},
        {"wheel inside", {mouse(110, 110, btn_wheeldown)}, false},
        {"motion inside", {mouse(110, 110, 0)}, false},
        {"Space", {key(key_space)}, true},
        {"Space then Enter", {key(key_space), key(key_enter)}, false},
        {"Enter", {key(key_enter)}, true},
        {"Space release", {key(-key_space)}, false},
        {"Enter release", {key(-key_enter)}, false},
        {"Tab, Escape, a letter, an arrow", {key(key_tab), key(key_escape), key('x'), key(key_down)}, false},
        {"timer", {kit::timer_event(100)}, false},
    };
    for (const auto& c : cases) {
        // A new, clear box for each case, so `want` depends on that case's events alone.
        CheckBox box(100, 100, 20, 20);
        for (const auto& ev : c.events) box.handle(ev);
        EXPECT_EQ(box.is_checked(), c.want) << c.name;
    }
}

TEST_F(CheckBoxTest, SetCheckedSetsTheStateAndTheLook) {
    CheckBox c(100, 100, 20, 20);
    c.setChecked(true);
    EXPECT_TRUE(c.is_checked());
    c.draw();
    EXPECT_TRUE(square_box_is(true));
    // Setting is not toggling: a second call with true must leave the box ticked.
    c.setChecked(true);
    EXPECT_TRUE(c.is_checked()) << "setting it again keeps it ticked";
    c.handle(press(110, 110));
    EXPECT_FALSE(c.is_checked()) << "a press toggles from the set state";
    c.setChecked(false);
    EXPECT_FALSE(c.is_checked());
    // The box was drawn ticked before, so the window is cleared to keep the old X out of the
    // comparison.
    clear();
    c.draw();
    EXPECT_TRUE(square_box_is(false));
}

TEST_F(CheckBoxTest, TheNoticeRunsOnceForEachChange) {
    CheckBox c(100, 100, 20, 20);
    int notices = 0;
    bool seen = false;
    // The callback asks the box for its state while the notice runs. A notice sent before the
    // change would store the old state in `seen` and fail the checks below. The captures are
    // references, so the box and both variables must outlive the calls.
    c.setOnChange([&] {
        ++notices;
        seen = c.is_checked();
    });
    // The steps share one box, so their order matters and the counts add up. The press, Space and
    // Enter bring the count to 1, 2 and 3 and leave the box ticked; the later steps change
    // nothing, so both columns stay as they are.
    const struct {
        const char* name;
        event ev;
        int notices;  // so far
        bool checked;
    } steps[] = {
        {"left press inside", press(110, 110), 1, true},
        {"its release", mouse(110, 110, -btn_left), 1, true},
        {"Space", key(key_space), 2, false},
        {"Enter", key(key_enter), 3, true},
        {"Space released", key(-key_space), 3, true},
        {"Tab", key(key_tab), 3, true},
        {"left press outside", press(300, 300), 3, true},
        {"right press inside", mouse(110, 110, btn_right), 3, true},
        {"motion", mouse(110, 110, 0), 3, true},
    };
    for (const auto& s : steps) {
        c.handle(s.ev);
        EXPECT_EQ(notices, s.notices) << s.name;
        EXPECT_EQ(seen, s.checked) << s.name << ": the notice comes after the change";
    }
    // The box is still ticked from the Enter step, so this call changes nothing and sends no
    // notice. The next one does change the state and notifies just as an event would.
    c.setChecked(true);
    EXPECT_EQ(notices, 3) << "setChecked to the state it has";
    c.setChecked(false);
    EXPECT_EQ(notices, 4) << "setChecked to the other state";
    EXPECT_FALSE(seen);
}

}  // namespace
