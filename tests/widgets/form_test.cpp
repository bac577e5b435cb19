// Form: the loop pass over its widgets (focus by the mouse, the focused
// widget alone handling the event, every widget drawn, the frame shown),
// ownership, and each option: Tab focus, a background, mouse capture and
// timer events to every widget.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "form.hpp"
#include "label.hpp"
#include "support.hpp"

using namespace support;
using namespace genv;

namespace {

// A square that logs what it handles and draws, and paints itself in its own colour.
class Probe : public Widget {
public:
    // The constructor parameter hides the member of the same name, so log(log) binds the member
    // reference to the caller's vector. Probes given the same vector write into one sequence, and
    // that is what lets a test compare the order of their calls.
    Probe(int x, int y, std::string n, std::vector<std::string>& log, std::uint32_t c = 0x808080)
        : Widget(x, y, 40, 40), name(std::move(n)), log(log), colour(c) {}
    void draw() const override {
        // A const method can append here because log is a reference: constness covers the
        // reference, not the vector behind it.
        log.push_back("draw " + name);
        // The colour is packed as 0xRRGGBB and taken apart by shifts: 0x008000 gives 0, 128, 0.
        // The top byte needs no mask as long as the value stays within 24 bits.
        gout << move_to(_x, _y) << color(colour >> 16, (colour >> 8) & 0xFF, colour & 0xFF) << box(_size_x, _size_y);
    }
    void handle(event ev) override { log.push_back(name + " " + describe(ev)); }

    // Turns an event into the text the expected tables are written in. The sign is kept, so a
    // release reads differently from a press: "mouse 1" for the left button going down, "mouse -1"
    // for it coming up, "mouse 0" for motion.
    static std::string describe(const event& ev) {
        switch (ev.type) {
            case ev_key:
                return "key " + std::to_string(ev.keycode);
            case ev_mouse:
                return "mouse " + std::to_string(ev.button);
            case ev_timer:
                return "timer";
        }
        // Reached by an event type without a case above, so an unexpected event shows up in the
        // log instead of vanishing.
        return "?";
    }

    const std::string name;

private:
    std::vector<std::string>& log;
    const std::uint32_t colour;
};

class FormTest : public Screen {
protected:
    // A at (100, 100), B at (200, 100), C at (120, 100) over the right part of A.
    void SetUp() override {
        Screen::SetUp();
        // The order of these calls matters to the tests: it decides which widget wins an overlap,
        // the order of drawing and the order in which Tab visits them.
        form.add(a);
        form.add(b);
        form.add(c);
    }
    // The handle calls of one pass, without the draws.
    std::vector<std::string> pass(const event& ev) {
        // Emptied before the pass and not after it, so the log still holds this pass's draw lines
        // when the caller looks at them.
        log.clear();
        form.pass(ev);
        std::vector<std::string> handled;
        for (const std::string& s : log)
            if (s.compare(0, 5, "draw ") != 0) handled.push_back(s);
        return handled;
    }
    std::string focus_name() const {
        const Widget* f = form.focus();
        if (f == nullptr) return "none";
        // The cast is unchecked, so a test that calls this must let nothing but a Probe take the
        // focus. The Tab test adds a Label as well, but the focus passes over it.
        return static_cast<const Probe*>(f)->name;
    }

    // Declared ahead of the probes that refer to it, with the form last: members are destroyed in
    // reverse order, so the form goes before its widgets and they go before the log.
    std::vector<std::string> log;
    Probe a{100, 100, "A", log, 0x800000};
    Probe b{200, 100, "B", log, 0x008000};
    Probe c{120, 100, "C", log, 0x000080};
    Form form;
};

using lines = std::vector<std::string>;

// The rows are one sequence on one form, so each expects the focus the rows before it left. The
// row at x = 200 shows it: B begins in that column, but the column does not count as inside, so C
// keeps the focus and gets the event; at x = 210 B takes over.
TEST_F(FormTest, APassWithEveryOptionOffIsTheDocumentedLoop) {
    const struct {
        const char* what;
        event ev;
        const char* focus;
        lines handled;
    } steps[] = {
        {"a key before any focus reaches no widget", key('a'), "none", {}},
        {"a miss before any focus", mouse(10, 10, 0), "none", {}},
        {"motion gives the focus", mouse(110, 110, 0), "A", {"A mouse 0"}},
        {"the later widget wins where they overlap", mouse(130, 110, 0), "C", {"C mouse 0"}},
        {"a miss keeps the focus and still reaches it", mouse(10, 10, btn_left), "C", {"C mouse 1"}},
        {"the left column is outside", mouse(200, 110, 0), "C", {"C mouse 0"}},
        {"a release moves it", mouse(210, 110, -btn_left), "B", {"B mouse -1"}},
        {"keys go to the focused widget", key('x'), "B", {"B key 120"}},
        {"so does Tab", key(key_tab), "B", {"B key 9"}},
        {"and the timer", kit::timer_event(100), "B", {"B timer"}},
    };
    for (const auto& s : steps) {
        // The pass has to come before focus_name, which reads the focus that pass has just
        // settled.
        EXPECT_EQ(pass(s.ev), s.handled) << s.what;
        EXPECT_EQ(focus_name(), s.focus) << s.what;
        // Every widget drawn once, in the order added, after the handling.
        const lines draws(log.end() - 3, log.end());
        EXPECT_EQ(draws, (lines{"draw A", "draw B", "draw C"})) << s.what;
    }
    // The frame is shown, and nothing cleared the window first.
    EXPECT_TRUE(pixel_is(101, 101, 0x800000));
    // This point lies in both squares, A from x = 100 and C from x = 120, so its colour tells
    // which was drawn last.
    EXPECT_TRUE(pixel_is(130, 110, 0x000080)) << "C drawn over A";
    EXPECT_TRUE(pixel_is(500, 500, backdrop)) << "no background by default";
}

TEST_F(FormTest, WithoutCaptureTheFocusFollowsTheMouseDuringADrag) {
    // Motion in a drag carries button 0 like any other motion, so without capture nothing ties the
    // next event to the press on A.
    pass(mouse(110, 110, btn_left));
    EXPECT_EQ(pass(mouse(210, 110, 0)), lines{"B mouse 0"});
    EXPECT_EQ(focus_name(), "B");
}

TEST_F(FormTest, OwnedWidgetsLiveAsLongAsTheForm) {
    struct Counted : Widget {
        int& destroyed;
        explicit Counted(int& d) : Widget(300, 300, 40, 40), destroyed(d) {}
        // The override compiles only because Widget's destructor is virtual, which lets a deletion
        // through a Widget pointer reach this count.
        ~Counted() override { ++destroyed; }
    };
    // Declared outside the inner block so that it outlives the form and can be read after the
    // form's destructor has run.
    int destroyed = 0;
    {
        Form f;
        f.add(std::make_unique<Counted>(destroyed));
        // Added before the pass on purpose: a null pointer kept in the list would be met by that
        // pass.
        f.add(std::unique_ptr<Widget>());  // nothing to add
        f.pass(mouse(310, 310, 0));
        ASSERT_NE(f.focus(), nullptr) << "the owned widget takes the focus like any other";
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST_F(FormTest, TabMovesTheFocusThroughTheWidgetsThatTakeInput) {
    // Added between C and D and given a real size, so Tab has to pass over it in both directions
    // for some reason other than an empty area.
    Label caption(0, 0, 50, 50, "a label with a size");
    Probe d{300, 100, "D", log};
    form.add(caption);
    form.add(d);
    form.setTabFocus(true);
    // The expected lines are built from these values, so the table holds whatever numbers the two
    // keys have.
    const int lshift = key_lshift, rshift = key_rshift;
    // Shift stays down from its press row to its release row, so the same Tab event goes backwards
    // between them: A to D, then D to C. Tab's press and release are kept from the widgets, while
    // Shift's own events still reach the focused one.
    const struct {
        const char* what;
        event ev;
        const char* focus;
        lines handled;
    } steps[] = {
        {"Tab from no focus: the first", key(key_tab), "A", {}},
        {"its release reaches nobody", key(-key_tab), "A", {}},
        {"Tab", key(key_tab), "B", {}},
        {"Tab", key(key_tab), "C", {}},
        {"Tab passes over the label", key(key_tab), "D", {}},
        {"Tab wraps round", key(key_tab), "A", {}},
        {"Shift goes to the widget", key(lshift), "A", {"A key " + std::to_string(lshift)}},
        {"Shift+Tab wraps back over the label", key(key_tab), "D", {}},
        {"Shift+Tab", key(key_tab), "C", {}},
        {"Shift released", key(-lshift), "C", {"C key " + std::to_string(-lshift)}},
        {"forward again", key(key_tab), "D", {}},
        {"other keys go to the new focus", key('q'), "D", {"D key 113"}},
        {"the mouse still moves it", mouse(110, 110, 0), "A", {"A mouse 0"}},
        {"the right Shift", key(rshift), "A", {"A key " + std::to_string(rshift)}},
        {"Shift+Tab", key(key_tab), "D", {}},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(pass(s.ev), s.handled) << s.what;
        EXPECT_EQ(focus_name(), s.focus) << s.what;
    }
}

TEST_F(FormTest, ShiftTabFromNoFocusGoesToTheLastAndTabIsOffAgainWhenUnset) {
    form.setTabFocus(true);
    // No widget has the focus yet, so nobody receives this press, but the form must still note it
    // for the Tab that follows to go backwards.
    pass(key(key_lshift));
    pass(key(key_tab));
    EXPECT_EQ(focus_name(), "C");
    pass(key(-key_lshift));
    form.setTabFocus(false);
    EXPECT_EQ(pass(key(key_tab)), lines{"C key 9"}) << "Tab is a key like any other again";
    EXPECT_EQ(focus_name(), "C");

    Form labels_only;
    Label l(0, 0, 50, 50, "x");
    // With a label as its only widget, this form gives Tab no candidate, so the pass must come
    // back with the focus still null.
    labels_only.add(l);
    labels_only.setTabFocus(true);
    labels_only.pass(key(key_tab));
    EXPECT_EQ(labels_only.focus(), nullptr) << "nothing that takes input: no focus";
}

TEST_F(FormTest, TheBackgroundIsFilledBeforeTheWidgetsAreDrawn) {
    // In hexadecimal 10, 20, 30 is 0A, 14, 1E, hence the 0x0A141E below. The two opposite corners
    // show that the fill spans the window.
    form.setBackground(10, 20, 30);
    pass(mouse(10, 10, 0));
    EXPECT_TRUE(pixel_is(0, 0, 0x0A141E));
    EXPECT_TRUE(pixel_is(599, 599, 0x0A141E));
    EXPECT_TRUE(pixel_is(99, 120, 0x0A141E)) << "just left of A";
    EXPECT_TRUE(pixel_is(101, 101, 0x800000)) << "A on top of it";
    EXPECT_TRUE(pixel_is(201, 101, 0x008000)) << "B on top of it";
}

TEST_F(FormTest, CaptureKeepsTheFocusFromALeftPressToItsRelease) {
    form.setMouseCapture(true);
    // Rows with an empty description only set up or undo a state for their neighbours. The right
    // press in mid-drag must not end the capture: the release over B still goes to A, and only the
    // motion after that moves the focus.
    const struct {
        const char* what;
        event ev;
        const char* focus;
        lines handled;
    } steps[] = {
        {"motion moves the focus", mouse(110, 110, 0), "A", {"A mouse 0"}},
        {"a left press on A", mouse(110, 110, btn_left), "A", {"A mouse 1"}},
        {"dragged over B: A keeps it", mouse(210, 110, 0), "A", {"A mouse 0"}},
        {"a right press over B on the way", mouse(210, 110, btn_right), "A", {"A mouse 3"}},
        {"released over B: A hears it", mouse(210, 110, -btn_left), "A", {"A mouse -1"}},
        {"after the release the mouse moves it again", mouse(210, 110, 0), "B", {"B mouse 0"}},
        {"a right press does not capture", mouse(210, 110, btn_right), "B", {"B mouse 3"}},
        {"", mouse(110, 110, 0), "A", {"A mouse 0"}},
        {"a left press on no widget keeps the focused one", mouse(10, 10, btn_left), "A", {"A mouse 1"}},
        {"which holds the focus too", mouse(210, 110, 0), "A", {"A mouse 0"}},
        {"", mouse(10, 10, -btn_left), "A", {"A mouse -1"}},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(pass(s.ev), s.handled) << s.what;
        EXPECT_EQ(focus_name(), s.focus) << s.what;
    }

    // A press with no focus at all captures nothing.
    Form other;
    // The same object now belongs to two forms. Comparing focus() with &b works because add keeps
    // the widget's address and makes no copy.
    other.add(b);
    other.setMouseCapture(true);
    other.pass(mouse(10, 10, btn_left));
    other.pass(mouse(210, 110, 0));
    EXPECT_EQ(other.focus(), &b);

    // Switched off in the middle of a drag, the focus is free at once.
    form.setMouseCapture(true);
    // No release follows, so the capture is still on when the option is switched off.
    pass(mouse(110, 110, btn_left));
    form.setMouseCapture(false);
    EXPECT_EQ(pass(mouse(210, 110, 0)), lines{"B mouse 0"});
}

TEST_F(FormTest, TimerEventsCanGoToEveryWidget) {
    form.setTimerToAll(true);
    EXPECT_EQ(pass(kit::timer_event(100)), (lines{"A timer", "B timer", "C timer"})) << "even before any focus";
    pass(mouse(210, 110, 0));
    // B has the focus by now; a second "B timer" would mean it was served both as the focused
    // widget and as one of the list.
    EXPECT_EQ(pass(kit::timer_event(100)), (lines{"A timer", "B timer", "C timer"})) << "once each, in order";
    EXPECT_EQ(pass(key('k')), lines{"B key 107"}) << "other events still go to the focused widget";
    form.setTimerToAll(false);
    EXPECT_EQ(pass(kit::timer_event(100)), lines{"B timer"});
}

// Last in this file: once the window is closed, input stays ended.
TEST_F(FormTest, RunPassesEveryEventUntilTheWindowCloses) {
    // The input is queued before run starts. kit::key queues a press and its release, so these
    // three calls make four events, and the expected draws are (1 + 4) * 3 = 15.
    ASSERT_TRUE(kit::move(110, 110));
    ASSERT_TRUE(kit::key('x'));
    ASSERT_TRUE(kit::move(210, 110));
    kit::close_window();
    ASSERT_EQ(kit::backlog(), 0u) << "the loop waits once SDL's queue is empty";
    log.clear();
    form.run();
    lines handled;
    int draws = 0;
    for (const std::string& s : log) {
        if (s.compare(0, 5, "draw ") == 0)
            ++draws;
        else
            handled.push_back(s);
    }
    EXPECT_EQ(handled, (lines{"A mouse 0", "A key 120", "A key -120", "B mouse 0"}));
    EXPECT_EQ(draws, (1 + 4) * 3) << "the first frame, then one pass per event, each drawing all three";
    EXPECT_EQ(lines(log.begin(), log.begin() + 3), (lines{"draw A", "draw B", "draw C"}))
        << "the first frame is drawn before the first event is handled";
    EXPECT_EQ(focus_name(), "B");
}

}  // namespace
