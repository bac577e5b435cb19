// Button with setActOnRelease: a left press or Enter / Space holds it, the red
// face shows while the pointer is on it, and only the release inside (or of
// the key) runs the action; scripted on the button alone and through a form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "button.hpp"
#include "form.hpp"
#include "support.hpp"

using namespace support;
using namespace genv;

namespace {

// Columns 150..209, rows 50..79; (151, 51) is face, clear of the caption.
constexpr int X = 150, Y = 50, W = 60, H = 30;
// A positive button number is a press, a negative one a release and 0 plain motion. (160, 60) and
// (170, 65) lie within the button's face, while (400, 400) is outside it.
const event in = press(160, 60), in_release = mouse(160, 60, -btn_left), off_motion = mouse(400, 400, 0),
            in_motion = mouse(170, 65, 0), off_release = mouse(400, 400, -btn_left);

class ButtonReleaseTest : public Screen {
protected:
    // What the button shows and has done after each event, "r0 b1": the face
    // (r red, b black) and the number of actions run so far.
    static std::string trace(const std::vector<event>& events, bool actOnRelease, bool keyboardPress) {
        // Counter and button are local, so each trace starts with no action run and nothing held.
        // The callback refers to calls, which is declared first and so outlives the button.
        int calls = 0;
        Button b(X, Y, W, H, "Ok", [&calls] { ++calls; });
        b.setActOnRelease(actOnRelease);
        b.setKeyboardPress(keyboardPress);
        std::string t;
        for (const event& ev : events) {
            b.handle(ev);
            // Wiping the screen before drawing makes sure the sampled pixel comes from this draw
            // and not from the one after the previous event.
            clear();
            b.draw();
            const std::uint32_t face = at(151, 51);
            // A face that is neither red nor black becomes "?", which no expected string contains,
            // so the case fails with a readable trace.
            t += std::string(t.empty() ? "" : " ") +
                 (face == pressed_red ? "r"
                  : face == black     ? "b"
                                      : "?") +
                 std::to_string(calls);
        }
        return t;
    }
};

// With the release mode on, a hold belongs to the mouse or key that began it. In "Space pressed
// while Enter holds it", Space's press and release change nothing, and Enter's release gives the
// single action: r0 r0 r0 b1. Acting on the press, both keys count: r1 r2 b2 b2. The frame is not
// part of the face: a press on row 50 does not take, and a release on column 150 runs nothing.
TEST_F(ButtonReleaseTest, TheReleaseInsideActsAndTheFaceFollowsThePointer) {
    const struct {
        const char* name;
        std::vector<event> events;
        bool keys;        // setKeyboardPress
        // One token per event, in the order of events. The number is a running total, so a release
        // that does nothing repeats the previous count.
        const char* on;   // with setActOnRelease(true)
        const char* off;  // the default, for contrast
    } cases[] = {
        {"a click", {in, in_release}, false, "r0 b1", "r1 b1"},
        {"dragged off and released there", {in, off_motion, off_release}, false, "r0 b0 b0", "r1 b1 b1"},
        {"dragged off and back", {in, off_motion, in_motion, in_release}, false, "r0 b0 r0 b1", "r1 b1 b1 b1"},
        {"released on the frame's left column", {in, mouse(150, 60, -btn_left)}, false, "r0 b0", "r1 b1"},
        {"a press on the frame's top row", {press(160, 50), in_release}, false, "b0 b0", "b0 b0"},
        {"a release without a press", {in_release}, false, "b0", "b0"},
        {"pressed elsewhere, released inside", {press(400, 400), in_motion, in_release}, false, "b0 b0 b0", "b0 b0 b0"},
        {"other buttons and the wheel while held",
         {in, mouse(160, 60, btn_right), mouse(160, 60, -btn_right), mouse(160, 60, btn_wheelup), in_release},
         false,
         "r0 r0 r0 r0 b1",
         "r1 b1 b1 b1 b1"},
        {"keys and the timer while held",
         {in, key('a'), kit::timer_event(5), in_release},
         false,
         "r0 r0 r0 b1",
         "r1 b1 b1 b1"},
        {"a second press while held", {in, in, in_release}, false, "r0 r0 b1", "r1 r2 b2"},
        {"two clicks", {in, in_release, in, in_release}, false, "r0 b1 r1 b2", "r1 b1 r2 b2"},
        {"a right click", {mouse(160, 60, btn_right), mouse(160, 60, -btn_right)}, false, "b0 b0", "b0 b0"},
        // Enter and Space, where the keys press too.
        {"Enter", {key(key_enter), key(-key_enter)}, true, "r0 b1", "r1 b1"},
        {"Space", {key(key_space), key(-key_space)}, true, "r0 b1", "r1 b1"},
        {"Enter without keyboard press", {key(key_enter), key(-key_enter)}, false, "b0 b0", "b0 b0"},
        {"Enter repeating while held",
         {key(key_enter), key(key_enter), key(key_enter), key(-key_enter)},
         true,
         "r0 r0 r0 b1",
         "r1 r2 r3 b3"},
        {"Space pressed while Enter holds it",
         {key(key_enter), key(key_space), key(-key_space), key(-key_enter)},
         true,
         "r0 r0 r0 b1",
         "r1 r2 b2 b2"},
        {"a key's release alone", {key(-key_space)}, true, "b0", "b0"},
        {"the pointer leaves while a key holds it",
         {key(key_space), off_motion, key(-key_space)},
         true,
         "r0 r0 b1",
         "r1 b1 b1"},
        {"a click while a key holds it",
         {key(key_enter), in, in_release, key(-key_enter)},
         true,
         "r0 r0 r0 b1",
         "r1 r2 b2 b2"},
        {"Enter while the mouse holds it",
         {in, key(key_enter), key(-key_enter), in_release},
         true,
         "r0 r0 r0 b1",
         "r1 r2 b2 b2"},
    };
    // Every script runs in both modes, which pins the default behaviour too. For "a second press
    // while held" the release mode gives one action (r0 r0 b1), while acting on the press gives
    // two (r1 r2 b2).
    for (const auto& c : cases) {
        EXPECT_EQ(trace(c.events, true, c.keys), c.on) << c.name;
        EXPECT_EQ(trace(c.events, false, c.keys), c.off) << c.name << ", acting on the press";
    }
}

TEST_F(ButtonReleaseTest, SwitchingDropsAHoldWithoutActing) {
    int calls = 0;
    Button b(X, Y, W, H, "Ok", [&calls] { ++calls; });
    b.setActOnRelease(true);
    b.handle(in);
    // The value does not change, but the call still has to drop the hold begun by the press above;
    // a setter that returned early on an equal value would fail here.
    b.setActOnRelease(true);
    b.draw();
    EXPECT_TRUE(pixel_is(151, 51, black)) << "the hold dropped";
    // This release is inside the button and would have run the action had the hold survived.
    b.handle(in_release);
    EXPECT_EQ(calls, 0) << "a release after the switch decides nothing";

    b.setKeyboardPress(true);
    b.handle(key(key_space));
    // Turning the keys off in the middle of a hold must end it as well, so the release that
    // follows finds nothing to complete.
    b.setKeyboardPress(false);
    b.handle(key(-key_space));
    EXPECT_EQ(calls, 0) << "keys switched off while Space held it";

    b.setActOnRelease(false);
    b.handle(in);
    // The count goes from 0 to 1 on the press alone, which also confirms that neither dropped hold
    // ran the action late.
    EXPECT_EQ(calls, 1) << "switched off, a press acts again";
}

// A form with the button and a second one beside it (columns 250..309)
// that acts on the press; window pixels read after each pass.
class ButtonReleaseFormTest : public Screen {
protected:
    void SetUp() override {
        // The override hides the base version, so the base setup has to be called explicitly,
        // before the fixture uses the screen.
        Screen::SetUp();
        // Events still queued from an earlier test would otherwise be handled in this test's first
        // pass.
        kit::clear_events();
        form.add(ok);
        form.add(other);
    }

    enum Step { Press, Move, Release, KeyPress, KeyRelease, Tab };
    struct Input {
        Step step;
        // Tab uses neither value; its rows fill them with zeros.
        int x, y;  // the key for KeyPress and KeyRelease
    };

    // "r0 b1" as above, read from the window after each input is run through the form.
    std::string drive(const std::vector<Input>& inputs) {
        // calls is not reset here, so the counts carry on from one drive to the next unless the
        // test clears them.
        std::string t;
        for (const Input& i : inputs) {
            switch (i.step) {
                case Press:
                    kit::press(i.x, i.y);
                    break;
                case Move:
                    kit::move(i.x, i.y);
                    break;
                case Release:
                    kit::release(i.x, i.y);
                    break;
                case KeyPress:
                    kit::key_press(i.x);
                    break;
                case KeyRelease:
                    kit::key_release(i.x);
                    break;
                case Tab:
                    kit::key(key_tab);
                    break;
            }
            // One pass for each input, so the face is sampled between steps. Queuing the whole
            // script first would show just the final state.
            kit::run(form);
            const std::uint32_t face = kit::at(gout, 151, 51);
            t += std::string(t.empty() ? "" : " ") +
                 (face == pressed_red ? "r"
                  : face == black     ? "b"
                                      : "?") +
                 std::to_string(calls);
        }
        return t;
    }

    // The order of the members matters: the counters are initialised before the buttons whose
    // callbacks use them, and form, declared last, is destroyed before the buttons added to it.
    int calls = 0, otherCalls = 0;
    Button ok{X, Y, W, H, "Ok", [this] { ++calls; }};
    Button other{250, 50, 60, 30, "No", [this] { ++otherCalls; }};
    Form form;
};

TEST_F(ButtonReleaseFormTest, APressDraggedOffIsTakenBack) {
    const struct {
        const char* name;
        // With capture, the pressed button goes on receiving the mouse over another widget.
        // Dragging to the other button and back then gives r0 b0 r0 b1; without it the press is
        // lost and the same drag gives r0 b0 b0 b0.
        bool capture;  // the form's mouse capture
        std::vector<Input> inputs;
        const char* on;
        const char* off;
    } cases[] = {
        {"a click", false, {{Press, 160, 60}, {Release, 160, 60}}, "r0 b1", "r1 b1"},
        {"dragged off to no widget",
         false,
         {{Press, 160, 60}, {Move, 400, 400}, {Release, 400, 400}},
         "r0 b0 b0",
         "r1 b1 b1"},
        {"dragged off and back",
         false,
         {{Press, 160, 60}, {Move, 400, 400}, {Move, 165, 65}, {Release, 165, 65}},
         "r0 b0 r0 b1",
         "r1 b1 b1 b1"},
        // The other button takes the focus, and with it the press; acting on
        // the press, the face stays red while the button hears nothing.
        {"dragged onto the other button",
         false,
         {{Press, 160, 60}, {Move, 260, 60}, {Release, 260, 60}},
         "r0 b0 b0",
         "r1 r1 r1"},
        {"dragged onto the other button and back",
         false,
         {{Press, 160, 60}, {Move, 260, 60}, {Move, 165, 65}, {Release, 165, 65}},
         "r0 b0 b0 b0",
         "r1 r1 b1 b1"},
        {"dragged onto the other button, captured",
         true,
         {{Press, 160, 60}, {Move, 260, 60}, {Release, 260, 60}},
         "r0 b0 b0",
         "r1 b1 b1"},
        {"dragged onto the other button and back, captured",
         true,
         {{Press, 160, 60}, {Move, 260, 60}, {Move, 165, 65}, {Release, 165, 65}},
         "r0 b0 r0 b1",
         "r1 b1 b1 b1"},
    };
    for (const auto& c : cases) {
        // Buttons and form are shared by all the runs, so both settings and both counters are set
        // afresh for each mode of each case.
        for (bool on : {true, false}) {
            ok.setActOnRelease(on);
            form.setMouseCapture(c.capture);
            calls = otherCalls = 0;
            EXPECT_EQ(drive(c.inputs), on ? c.on : c.off) << c.name << (on ? "" : ", acting on the press");
            // The other button acts on a press, and here it only sees the pointer arrive or a
            // release, so its action must not run.
            EXPECT_EQ(otherCalls, 0) << c.name << ": the other button";
            // A full click away from both buttons ends whatever press or focus a drag left behind;
            // otherwise the next case would start from it.
            kit::click(400, 400);  // ends the case with the pointer off both
            kit::run(form);
        }
    }
}

TEST_F(ButtonReleaseFormTest, EnterActsOnItsReleaseFromTheKeyboard) {
    form.setTabFocus(true);
    ok.setKeyboardPress(true);
    ok.setActOnRelease(true);
    // Tab only moves the focus to the button, so the first token is b0. The repeated Enter keeps
    // the hold, and its release runs the action once.
    EXPECT_EQ(drive({{Tab, 0, 0}, {KeyPress, key_enter, 0}, {KeyPress, key_enter, 0}, {KeyRelease, key_enter, 0}}),
              "b0 r0 r0 b1");
    ASSERT_EQ(form.focus(), &ok);
    // Counting goes on from 1. Tab moves the focus away and drops the hold, so the face turns
    // black at once and the later release of Space adds nothing.
    EXPECT_EQ(drive({{KeyPress, key_space, 0}, {Tab, 0, 0}, {KeyRelease, key_space, 0}}), "r1 b1 b1")
        << "Tab away while Space holds it";
    EXPECT_EQ(form.focus(), &other);
    ok.setActOnRelease(false);
    // The focus is on the other button, so this Tab wraps round to the first one. Enter then acts
    // on its press, taking the count from 1 to 2, and the release leaves it there.
    EXPECT_EQ(drive({{Tab, 0, 0}, {KeyPress, key_enter, 0}, {KeyRelease, key_enter, 0}}), "b1 r2 b2")
        << "acting on the press";
}

TEST_F(ButtonReleaseFormTest, WithFocusOnClickADragOntoAnotherWidgetStaysWithTheButton) {
    // In this mode the pointer passing over the other button does not move the focus, so the
    // pressed button hears the rest of the drag even without mouse capture.
    form.setFocusOnClick(true);
    ok.setActOnRelease(true);
    // The release is outside the pressed button, so the press is taken back and the count is still
    // 0 when the next drag starts.
    EXPECT_EQ(drive({{Press, 160, 60}, {Move, 260, 60}, {Release, 260, 60}}), "r0 b0 b0");
    EXPECT_EQ(form.focus(), &ok);
    // Coming back turns the face red again, and the release inside acts. With the default focus
    // rule, the same drag ends without an action.
    EXPECT_EQ(drive({{Press, 160, 60}, {Move, 260, 60}, {Move, 165, 65}, {Release, 165, 65}}), "r0 b0 r0 b1");
    EXPECT_EQ(otherCalls, 0);
}

}  // namespace
