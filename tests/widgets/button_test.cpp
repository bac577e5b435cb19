// Button: frame, face and caption, the red face from a left press inside until
// the next event, and the action run exactly once per such press.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "button.hpp"
#include "support.hpp"

using namespace support;
using namespace genv;

namespace {

// The demo form's "Hozzáad" button: columns 150..209, rows 50..79.
class ButtonTest : public Screen {
protected:
    // Counts the action's runs through the captured `this`. gtest builds a new fixture object for
    // each test, so every test starts from 0.
    int calls = 0;
    Button b{150, 50, 60, 30, "Ok", [this] { ++calls; }};

    // The face, where the caption "Ok" (columns 152..167, rows 57..73) does not reach.
    ::testing::AssertionResult face_is(std::uint32_t c) {
        // Clearing first means that every pixel read below comes from this draw and not from an
        // earlier one. It also wipes what the test drew before, so checks on an earlier drawing
        // have to come before this call.
        clear();
        b.draw();
        // Four strips surround the caption inside the frame: rows 51..56 above it, rows 74..78
        // below it, column 151 to its left and columns 168..208 to its right. The first strip that
        // differs is returned with its own message.
        for (auto r : {area_is(151, 51, 208, 56, c), area_is(151, 74, 208, 78, c), area_is(151, 51, 151, 78, c),
                       area_is(168, 51, 208, 78, c)})
            if (!r) return r;
        return ::testing::AssertionSuccess();
    }
};

// The one-pixel frame takes columns 150 and 209 and rows 50 and 79, so the face spans 151..208 by
// 51..78. The four outside points each lie one pixel beyond a side.
TEST_F(ButtonTest, UnpressedDrawsWhiteFrameBlackFaceWhiteCaption) {
    b.draw();
    EXPECT_TRUE(area_is(150, 50, 209, 50, white)) << "top";
    EXPECT_TRUE(area_is(150, 79, 209, 79, white)) << "bottom";
    EXPECT_TRUE(area_is(150, 50, 150, 79, white)) << "left";
    EXPECT_TRUE(area_is(209, 50, 209, 79, white)) << "right";
    for (auto p : {std::pair<int, int>{149, 60}, {210, 60}, {160, 49}, {160, 80}})
        EXPECT_TRUE(pixel_is(p.first, p.second, backdrop)) << "outside the button";
    // One inked cell for each of the two characters of "Ok".
    EXPECT_EQ(inked_cells(152, 70), 2) << "caption cells from (152, 70)";
    EXPECT_TRUE(text_drawn_as(151, 51, 208, 78, 152, 70, "Ok", black));
    EXPECT_TRUE(face_is(black));
}

// The accepted area is 150 < x < 210 and 50 < y < 80. The left column and the top row are
// therefore left out, while the right column 209 and the bottom row 79 count although they show
// the frame.
TEST_F(ButtonTest, OnlyALeftPressStrictlyInsideRunsTheAction) {
    const struct {
        const char* name;
        event ev;
        int calls;
        std::uint32_t face;
    } cases[] = {
        {"left press inside", press(151, 51), 1, pressed_red},
        {"left press on the right column", press(209, 60), 1, pressed_red},
        {"left press on the bottom row", press(160, 79), 1, pressed_red},
        {"left press on the left column", press(150, 60), 0, black},
        {"left press on the top row", press(160, 50), 0, black},
        {"left press just right of it", press(210, 60), 0, black},
        {"left press just below it", press(160, 80), 0, black},
        {"right press inside", mouse(160, 60, btn_right), 0, black},
        {"middle press inside", mouse(160, 60, btn_middle), 0, black},
        {"wheel inside", mouse(160, 60, btn_wheelup), 0, black},
        {"left release inside", mouse(160, 60, -btn_left), 0, black},
        {"motion inside", mouse(160, 60, 0), 0, black},
        {"Enter", key(key_enter), 0, black},
        {"Space", key(key_space), 0, black},
        {"timer", kit::timer_event(100), 0, black},
    };
    // Each case gets its own button and counter, so neither a red face nor a count can carry over
    // from the case before.
    for (const auto& c : cases) {
        int n = 0;
        Button one(150, 50, 60, 30, "Ok", [&n] { ++n; });
        one.handle(c.ev);
        EXPECT_EQ(n, c.calls) << c.name << ": action runs";
        // Without this the pixel could still hold the face of the previous case.
        clear();
        one.draw();
        // (151, 51) is the first face pixel inside the frame's corner and lies clear of the
        // caption, so its colour is the face's.
        EXPECT_TRUE(pixel_is(151, 51, c.face)) << c.name;
    }
}

// The last event of a sequence decides the face, while the count adds up over all of them. Press,
// release, press, release gives 2 runs and a black face; a release followed by a press gives 1 run
// and a red one.
TEST_F(ButtonTest, TheRedFaceLastsUntilTheNextEventOfAnyKind) {
    const struct {
        const char* name;
        std::vector<event> events;
        int calls;
        std::uint32_t face;
    } cases[] = {
        {"press then its release", {press(160, 60), mouse(160, 60, -btn_left)}, 1, black},
        {"press then motion with the button held", {press(160, 60), mouse(170, 65, 0)}, 1, black},
        {"press then a key", {press(160, 60), key('a')}, 1, black},
        {"press then a release off the button", {press(160, 60), mouse(300, 300, -btn_left)}, 1, black},
        {"two presses with their releases",
         {press(160, 60), mouse(160, 60, -btn_left), press(160, 60), mouse(160, 60, -btn_left)},
         2,
         black},
        {"a release then a press", {mouse(160, 60, -btn_left), press(160, 60)}, 1, pressed_red},
    };
    for (const auto& c : cases) {
        // The counter belongs to the fixture and is shared by the cases, so it goes back to 0
        // before each.
        calls = 0;
        Button one(150, 50, 60, 30, "Ok", [this] { ++calls; });
        // Drawing waits until the whole sequence is handled, so only the state left by the last
        // event is seen.
        for (const auto& ev : c.events) one.handle(ev);
        EXPECT_EQ(calls, c.calls) << c.name << ": action runs";
        clear();
        one.draw();
        EXPECT_TRUE(pixel_is(151, 51, c.face)) << c.name;
    }
}

// A key's release arrives as the negated key code and must not count as a second press. The two
// mouse cases show that the left press keeps its rule in this mode.
TEST_F(ButtonTest, WithKeyboardPressEnterAndSpacePressLikeALeftPress) {
    const struct {
        const char* name;
        event ev;
        int calls;
        std::uint32_t face;
    } cases[] = {
        {"Enter", key(key_enter), 1, pressed_red},
        {"Space", key(key_space), 1, pressed_red},
        {"Enter's release", key(-key_enter), 0, black},
        {"Space's release", key(-key_space), 0, black},
        {"another key", key('a'), 0, black},
        {"left press inside", press(160, 60), 1, pressed_red},
        {"left press outside", press(300, 300), 0, black},
    };
    for (const auto& c : cases) {
        int n = 0;
        Button one(150, 50, 60, 30, "Ok", [&n] { ++n; });
        // The mode is off until it is set: in the test of single events above, Enter and Space run
        // nothing on a button without this call.
        one.setKeyboardPress(true);
        one.handle(c.ev);
        EXPECT_EQ(n, c.calls) << c.name << ": action runs";
        clear();
        one.draw();
        EXPECT_TRUE(pixel_is(151, 51, c.face)) << c.name;
    }
    // The loop counted in its own `n`, so the fixture's `calls` is still 0 here.
    Button back(150, 50, 60, 30, "Ok", [this] { ++calls; });
    back.setKeyboardPress(true);
    back.setKeyboardPress(false);
    back.handle(key(key_enter));
    EXPECT_EQ(calls, 0) << "switched off again, Enter presses nothing";
}

TEST_F(ButtonTest, PressedFaceIsRedAllOver) {
    // Drawing does not end the press, only the next event does, so the face stays red through the
    // draw inside face_is.
    b.handle(press(160, 60));
    EXPECT_TRUE(face_is(pressed_red));
    // Reads the window as face_is has just left it, cleared and drawn once with the red face.
    EXPECT_TRUE(text_drawn_as(151, 51, 208, 78, 152, 70, "Ok", pressed_red)) << "the caption stays white on red";
}

TEST_F(ButtonTest, WithoutAnActionAPressOnlyShowsTheRedFace) {
    // Calling an empty std::function throws std::bad_function_call, so handle may only call the
    // action when there is one. The face has to follow the press either way.
    Button none(150, 50, 60, 30, "Ok", std::function<void()>());
    EXPECT_NO_THROW(none.handle(press(160, 60)));
    none.draw();
    EXPECT_TRUE(pixel_is(151, 51, pressed_red));
    none.handle(mouse(160, 60, -btn_left));
    // Removes the red drawing, so black can only come from the draw after the release.
    clear();
    none.draw();
    EXPECT_TRUE(pixel_is(151, 51, black));
}

// The exception leaves handle in the middle of the press, so the pressed state must be recorded by
// then; otherwise this draw would show a black face.
TEST_F(ButtonTest, AnActionThatThrowsPassesOutAndLeavesTheFaceRed) {
    Button thrower(150, 50, 60, 30, "Ok", [] { throw std::runtime_error("from the action"); });
    EXPECT_THROW(thrower.handle(press(160, 60)), std::runtime_error);
    thrower.draw();
    EXPECT_TRUE(pixel_is(151, 51, pressed_red));
}

}  // namespace
