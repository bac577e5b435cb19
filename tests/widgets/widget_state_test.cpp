// Widget state: move and resize, enabled and visible as a form reads them
// (the search under the mouse, Tab, setFocus, timer events, drawing and the
// focus taken away), the greyed look of the built-in widgets, and the
// label's colour.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "button.hpp"
#include "checkbox.hpp"
#include "form.hpp"
#include "label.hpp"
#include "numericupdown.hpp"
#include "probe.hpp"
#include "support.hpp"
#include "textbox.hpp"

using namespace support;
using namespace genv;
using probes::lines;
using probes::nameOf;
using probes::Probe;
using probes::probe_paint;

namespace {

// The expected greys fit halving each colour component with odd ones rounded up: 255 gives 128
// (0x80) here, and 200 and 100 give 100 and 50 in the coloured label's row below.
constexpr std::uint32_t grey = 0x808080;          // white, greyed
constexpr std::uint32_t grey_chevron = 0x7D7D7D;  // the up-down's arrows, greyed

// ---- move and resize ---------------------------------------------------------

TEST(WidgetGeometry, MoveAndResizeSetTheRectangleAsGiven) {
    const struct {
        const char* what;
        // Applied to a fresh widget at (10, 20), 40 x 30, so a member that a case leaves alone
        // must still hold its constructor value.
        std::function<void(Widget&)> change;
        int x, y, width, height;
    } cases[] = {
        {"nothing: as constructed", [](Widget&) {}, 10, 20, 40, 30},
        {"move keeps the size", [](Widget& w) { w.move(200, 300); }, 200, 300, 40, 30},
        {"resize keeps the corner", [](Widget& w) { w.resize(7, 90); }, 10, 20, 7, 90},
        {"both", [](Widget& w) { w.move(5, 6), w.resize(70, 80); }, 5, 6, 70, 80},
        {"off the window and negative, unchanged", [](Widget& w) { w.move(-50, 70000), w.resize(-3, 0); }, -50, 70000,
         -3, 0},
        {"the last call wins", [](Widget& w) { w.move(1, 2), w.move(3, 4), w.resize(5, 6), w.resize(8, 9); }, 3, 4, 8,
         9},
    };
    for (const auto& c : cases) {
        Widget w(10, 20, 40, 30);
        c.change(w);
        EXPECT_EQ(w.x(), c.x) << c.what;
        EXPECT_EQ(w.y(), c.y) << c.what;
        EXPECT_EQ(w.width(), c.width) << c.what;
        EXPECT_EQ(w.height(), c.height) << c.what;
    }
}

// Hits are strict on all four sides: 200 < x < 230 and 300 < y < 320. Column 200 and row 300
// therefore miss, although the rectangle starts there.
TEST(WidgetGeometry, TheHitTestFollowsTheNewRectangle) {
    // From (10, 20, 40, 30) to (200, 300, 30, 20).
    const struct {
        int x, y;
        bool hit;
    } cases[] = {
        {201, 301, true},  {229, 319, true},   // the first and last pixel that hit
        {200, 310, false}, {215, 300, false},  // the new left column and top row
        {230, 310, false}, {215, 320, false},  // just past the new size
        {25, 35, false},                       // the old place
    };
    Widget w(10, 20, 40, 30);
    w.move(200, 300);
    w.resize(30, 20);
    for (const auto& c : cases)
        EXPECT_EQ(w.is_selected(c.x, c.y), c.hit)
            << "at (" << c.x << ", " << c.y << ") expected " << (c.hit ? "a hit" : "a miss");
}

// Adds nothing to Screen. gtest names a suite after its fixture class, so the subclass groups
// these tests under a name of their own while they share Screen's setup.
class StateScreen : public Screen {};

TEST_F(StateScreen, BuiltInWidgetsDrawAtTheirNewRectangle) {
    // Each built from (20, 20) and moved to (300, 200) at 80 x 40.
    const struct {
        const char* what;
        // The unique_ptr makes a row uncopyable, so the loop must bind by reference. Its constness
        // stops at the pointer, which is why move, resize and draw can still be called on the
        // widget.
        std::unique_ptr<Widget> w;
        // Locates the first face pixel inwards from the bottom-left corner: a frame of 1 puts it
        // at (301, 238), the check box's frame of 2 at (302, 237).
        int frame;  // how wide its white frame is
    } rows[] = {
        {"Button", std::make_unique<Button>(20, 20, 60, 30, "OK", nullptr), 1},
        {"TextBox", std::make_unique<TextBox>(20, 20, 60, 30, "ab"), 1},
        {"CheckBox", std::make_unique<CheckBox>(20, 20, 20, 20), 2},
        {"NumericUpDown", std::make_unique<NumericUpDown>(20, 20, 60, 30, 0, 9), 1},
    };
    for (const auto& r : rows) {
        // The rows draw at the same place, so without this the previous widget's pixels could
        // satisfy the checks for the next one.
        clear();
        r.w->move(300, 200);
        r.w->resize(80, 40);
        r.w->draw();
        EXPECT_TRUE(pixel_is(300, 200, white)) << r.what << ": the new top-left corner";
        // The last pixel is corner plus size less one: 300 + 80 - 1 = 379 and 200 + 40 - 1 = 239.
        // One further in either direction must still be backdrop.
        EXPECT_TRUE(pixel_is(379, 239, white)) << r.what << ": the new bottom-right corner";
        EXPECT_TRUE(pixel_is(300 + r.frame, 239 - r.frame, black)) << r.what << ": the face inside the frame";
        EXPECT_TRUE(pixel_is(380, 239, backdrop)) << r.what << ": just past the new width";
        EXPECT_TRUE(pixel_is(300, 240, backdrop)) << r.what << ": just past the new height";
        EXPECT_TRUE(area_is(0, 0, 299, 199, backdrop)) << r.what << ": nothing at the old place";
    }
}

// The buttons' side is half the height, so both their size and their left edge must be worked out
// again after a resize: 40 / 2 = 20, and 300 + 80 - 20 = 360.
TEST_F(StateScreen, TheUpDownsButtonsFollowItsNewHeight) {
    // At (300, 200), 80 x 40: each button a square of 20, the up one over
    // columns 360..379 and rows 200..219, hit strictly inside.
    const struct {
        // Starting from 1 within 0..9 leaves room for a step each way, so an unchanged value means
        // a miss and not a limit reached. As built, the up button covered columns 65..79 and rows
        // 90..104, which is where (75, 95) lies.
        int x, y, from, want;
    } presses[] = {
        {370, 210, 1, 2}, {370, 230, 1, 0},  // up, down
        {360, 210, 1, 1}, {370, 220, 1, 1},  // the column where the buttons start, the row between them
        {75, 95, 1, 1},                      // the up button's old place
    };
    for (const auto& p : presses) {
        NumericUpDown n(20, 90, 60, 30, 0, 9);
        n.setValue(p.from);
        n.move(300, 200);
        n.resize(80, 40);
        n.handle(press(p.x, p.y));
        EXPECT_EQ(n.getValue(), p.want) << "a left press at (" << p.x << ", " << p.y << ")";
    }
}

TEST_F(StateScreen, ATextBoxMeasuresTypingAgainstItsNewWidth) {
    // Eight pixels a character: a byte goes in while 8 x (text and marker) + 5 < width.
    const struct {
        const char* what;
        int widthWhenTyping;  // resized to this before the typing, from 120
        // More than can fit in each case, so the width sets the kept count. At 120, the 14th byte
        // sees 13 characters and the marker, 8 x 14 + 5 = 117 < 120, and goes in; the 15th sees
        // 125 and is refused.
        int typed;
        std::size_t kept;
    } cases[] = {
        {"as built, 120 wide", 120, 20, 14},
        {"narrowed to 60", 60, 20, 6},
        {"widened to 200", 200, 30, 24},
    };
    for (const auto& c : cases) {
        TextBox box(20, 50, 120, 30, "");
        box.resize(c.widthWhenTyping, 30);
        // The press makes the box active, which typing needs. Its point stays inside the box at
        // the narrowest width too, where the columns run from 20 to 79.
        box.handle(press(30, 60));
        for (int i = 0; i < c.typed; ++i) box.handle(key('a'));
        EXPECT_EQ(box.getIncludedText().size(), c.kept) << c.what;
    }

    // Narrowed after the typing, the text stays whole and takes nothing more
    // until backspace has shortened it enough.
    TextBox box(20, 50, 120, 30, "");
    box.handle(press(30, 60));
    for (int i = 0; i < 14; ++i) box.handle(key('a'));
    // Resizing does not trim the text. The next byte is measured against 60 and refused, since 8 x
    // 15 + 5 = 125.
    box.resize(60, 30);
    box.handle(key('b'));
    EXPECT_EQ(box.getIncludedText(), std::string(14, 'a'));
    // Nine is the fewest that helps: 14 - 9 = 5 characters give 8 x 6 + 5 = 53 < 60, so one byte
    // goes in. After eight the sum would be 61 and the byte would still be refused.
    for (int i = 0; i < 9; ++i) box.handle(key(key_backspace));
    box.handle(key('b'));
    EXPECT_EQ(box.getIncludedText(), "aaaaab");
}

// ---- enabled and visible in a form --------------------------------------------

// A at (100, 100) and S, the widget under test, at (200, 100); no focus.
struct Pair {
    // Declared before the probes because both write to it; members are built in order of
    // declaration, so it exists by the time they receive it.
    lines log;
    Probe a{100, 100, "A", log}, s{200, 100, "S", log};
    // Declared last and so destroyed first, while the widgets added to it are still alive.
    Form form;
    Pair(bool enabled, bool visible) {
        // Set before either widget is added, so the form never sees S in any state but the one
        // under test.
        s.setEnabled(enabled);
        s.setVisible(visible);
        form.add(a);
        form.add(s);
    }
    std::string focus() const { return nameOf(form.focus()); }
};

TEST_F(StateScreen, WhatADisabledOrHiddenWidgetTakesPart) {
    const struct {
        const char* what;
        bool enabled, visible;
        // What the form must let S do in this state. Being drawn is the only column where disabled
        // and hidden differ.
        bool hit, key, tab, setFocus, drawn, timer;
    } rows[] = {
        {"enabled and visible", true, true, true, true, true, true, true, true},
        {"disabled", false, true, false, false, false, false, true, false},
        {"hidden", true, false, false, false, false, false, false, false},
        {"disabled and hidden", false, false, false, false, false, false, false, false},
    };
    for (const auto& r : rows) {
        {  // the pointer over it gives it the focus, and with it the keys
            // Each block builds its own Pair, because a focus or a log line left by one check
            // would change the outcome of the next.
            Pair p(r.enabled, r.visible);
            p.form.pass(mouse(210, 110, 0));
            EXPECT_EQ(p.focus(), r.hit ? "S" : "none") << r.what << ": motion over it";
            // Drops the focus notice and the motion itself, so the log then holds only what the
            // key caused ('k' is 107).
            p.log.clear();
            p.form.pass(key('k'));
            EXPECT_EQ(p.log, r.key ? lines{"S key 107"} : lines{}) << r.what << ": a key after";
        }
        {  // Tab from A
            Pair p(r.enabled, r.visible);
            p.form.setTabFocus(true);
            // With S taken out, A is the only stop left and Tab comes round to it again, so "A" is
            // the expected answer and not "none".
            p.form.setFocus(p.a);
            p.form.pass(key(key_tab));
            EXPECT_EQ(p.focus(), r.tab ? "S" : "A") << r.what << ": Tab from A";
        }
        {
            Pair p(r.enabled, r.visible);
            p.form.setFocus(p.s);
            EXPECT_EQ(p.focus(), r.setFocus ? "S" : "none") << r.what << ": setFocus";
            // A refused setFocus must leave no trace: S may not hear a gain that never happened.
            EXPECT_EQ(p.log, r.setFocus ? lines{"S+"} : lines{}) << r.what << ": setFocus";
        }
        {  // drawn, with the form's background and without it
            for (const bool background : {false, true}) {
                clear();
                Pair p(r.enabled, r.visible);
                if (background) p.form.setBackground(0, 0, 0xFF);
                // Nobody has the focus, so the key reaches no widget; the pass is made for the
                // drawing that goes with it.
                p.form.pass(key('k'));
                // What must show where S is not drawn: the form's own colour if it paints a
                // background, otherwise whatever the screen held before the pass.
                const std::uint32_t none = background ? 0x0000FF : backdrop;
                EXPECT_TRUE(area_is(200, 100, 239, 139, r.drawn ? probe_paint : none))
                    << r.what << (background ? ", with a background" : "");
                // A is enabled and visible in each row, so this proves that the pass did draw and
                // that a blank S comes from its state.
                EXPECT_TRUE(pixel_is(120, 120, probe_paint)) << r.what << ": A";
            }
        }
        {  // timer events for every widget
            Pair p(r.enabled, r.visible);
            p.form.setTimerToAll(true);
            p.form.pass(kit::timer_event(5));
            // The parentheses keep the preprocessor from splitting the macro's arguments at the
            // comma inside the braces.
            EXPECT_EQ(p.log, r.timer ? (lines{"A timer", "S timer"}) : lines{"A timer"}) << r.what << ": a timer";
        }
    }
}

TEST_F(StateScreen, ADisabledWidgetCoversWhatLiesUnderItAndAHiddenOneDoesNot) {
    // C at (120, 100) lies over the right part of A; B has the focus. A
    // press at (130, 110) lands on both.
    const struct {
        const char* what;
        // A disabled C still stops the search, so A under it does not get the press even though it
        // is enabled; only hiding C opens the way to A. After a miss the press goes to B, which
        // has the focus.
        bool aEnabled, cEnabled, cVisible;
        const char* focus;
        lines logged;
    } rows[] = {
        {"C on top takes it", true, true, true, "C", {"B-", "C+", "C mouse 1"}},
        {"C disabled: a miss, B keeps the focus and hears the press", true, false, true, "B", {"B mouse 1"}},
        {"C hidden: A under it takes it", true, true, false, "A", {"B-", "A+", "A mouse 1"}},
        {"C hidden and A disabled: a miss", false, true, false, "B", {"B mouse 1"}},
    };
    for (const auto& r : rows) {
        lines log;
        Probe a{100, 100, "A", log}, b{300, 100, "B", log}, c{120, 100, "C", log};
        Form form;
        form.add(a);
        form.add(b);
        // Added after A, and so found first where the two overlap, in columns 120..139.
        form.add(c);
        a.setEnabled(r.aEnabled);
        c.setEnabled(r.cEnabled);
        c.setVisible(r.cVisible);
        form.setFocus(b);
        // Removes the "B+" that setFocus has just logged; the rows list only what the press
        // causes.
        log.clear();
        form.pass(press(130, 110));
        EXPECT_EQ(nameOf(form.focus()), r.focus) << r.what;
        EXPECT_EQ(log, r.logged) << r.what;
    }
}

TEST_F(StateScreen, TabPassesOverDisabledAndHiddenWidgetsInTheChosenOrderToo) {
    lines log;
    Probe a{100, 100, "A", log}, b{200, 100, "B", log}, c{300, 100, "C", log}, d{400, 100, "D", log};
    const struct {
        const char* what;
        bool chosenOrder;  // D, C, B, A
        std::function<void()> state;
        // One letter for the focus after each Tab, "-" for none. With B disabled the six go A, C,
        // D and round again; with the order D, C, B, A and both B and C out, only D and A
        // alternate.
        std::string visits;  // six Tabs from none
    } rows[] = {
        {"all in", false, [] {}, "ABCDAB"},
        {"B disabled", false, [&] { b.setEnabled(false); }, "ACDACD"},
        {"C hidden", false, [&] { c.setVisible(false); }, "ABDABD"},
        {"the first one disabled", false, [&] { a.setEnabled(false); }, "BCDBCD"},
        {"B and D enabled again after being taken out", false,
         [&] { b.setEnabled(false), d.setVisible(false), b.setEnabled(true), d.setVisible(true); }, "ABCDAB"},
        {"in the chosen order, B disabled and C hidden", true, [&] { b.setEnabled(false), c.setVisible(false); },
         "DADADA"},
        {"none left", false,
         [&] { a.setEnabled(false), b.setEnabled(false), c.setVisible(false), d.setVisible(false); }, "------"},
    };
    for (const auto& r : rows) {
        // The probes outlive a row while the form does not, so whatever the previous row switched
        // off must be switched on again here.
        for (Widget* w : {&a, &b, &c, &d}) w->setEnabled(true), w->setVisible(true);
        Form form;
        for (Widget* w : {&a, &b, &c, &d}) form.add(*w);
        form.setTabFocus(true);
        if (r.chosenOrder) form.setTabOrder({&d, &c, &b, &a});
        // Runs after the widgets and the order are given to the form, so the form has to read the
        // state at the time of the Tab and not when a widget is added.
        r.state();
        std::string visits;
        for (int i = 0; i < 6; ++i) {
            form.pass(key(key_tab));
            // A null focus is mapped to "-" here because nameOf would give "none", four letters
            // where the string counts one per Tab.
            visits += form.focus() ? nameOf(form.focus()) : "-";
        }
        EXPECT_EQ(visits, r.visits) << r.what;
    }
}

// The focus taken away, starting from the focus on A, B beside it.
TEST_F(StateScreen, AWidgetThatIsDisabledOrHiddenLosesTheFocusWithOneNotice) {
    lines log;
    Probe a{100, 100, "A", log}, b{200, 100, "B", log};
    Form form;
    form.add(a);
    form.add(b);
    const auto pass = [&](const event& ev) { form.pass(ev); };
    const struct {
        const char* what;
        std::function<void()> act;
        lines logged;
        const char* focus;
    } rows[] = {
        {"disabled by its own handle: in that pass, after the event",
         [&] {
             // The probe logs the event before the form looks at its state, so "A key 120" ('x')
             // comes first and the loss follows within the same pass.
             a.onHandle = [&](const event&) { a.setEnabled(false); };
             pass(key('x'));
         },
         {"A key 120", "A-"},
         "none"},
        {"hidden by its own handle",
         [&] {
             a.onHandle = [&](const event&) { a.setVisible(false); };
             pass(key('x'));
         },
         {"A key 120", "A-"},
         "none"},
        {"disabled between passes: before the next event, which reaches nobody",
         [&] {
             a.setEnabled(false);
             pass(key('x'));
         },
         {"A-"},
         "none"},
        {"hidden between passes",
         [&] {
             a.setVisible(false);
             // The point lies on neither widget, so the motion cannot give B the focus and the
             // loss is all that is logged.
             pass(mouse(10, 10, 0));
         },
         {"A-"},
         "none"},
        {"disabled, then setFocus on B",
         [&] {
             a.setEnabled(false);
             // setFocus also notices that A has gone out of use, so A hears its loss before B
             // hears its gain, with no pass in between.
             form.setFocus(b);
         },
         {"A-", "B+"},
         "B"},
        {"disabled, then setFocus on itself",
         [&] {
             a.setEnabled(false);
             // The refusal does not protect the old focus: A had it, is disabled, and loses it in
             // the call that asks for it again.
             form.setFocus(a);
         },
         {"A-"},
         "none"},
        {"disabling itself as it gains the focus: the event reaches nobody",
         [&] {
             // A has to be without the focus first, or the motion over it would bring no gain for
             // onFocus to react to.
             form.setFocus(b);
             log.clear();
             a.onFocus = [&](bool gained) {
                 // The flag tells a gain from a loss. A disables itself between gaining the focus
                 // and getting the event, so the log ends with "A-" and holds no "A mouse 0".
                 if (gained) a.setEnabled(false);
             };
             pass(mouse(110, 110, 0));
         },
         {"B-", "A+", "A-"},
         "none"},
        {"disabled and enabled again before the form looks: nothing",
         [&] {
             a.setEnabled(false);
             // The form compares states only when a pass or a call makes it look, so a change
             // undone before then costs A neither the focus nor a notice.
             a.setEnabled(true);
             pass(key('x'));
         },
         {"A key 120"},
         "A"},
        {"enabled again later: the focus does not come back",
         [&] {
             a.setEnabled(false);
             pass(key('x'));
             a.setEnabled(true);
             // Enabling A makes it eligible again but does not restore the focus, so this key
             // reaches nobody and "A-" remains the only line.
             pass(key('y'));
         },
         {"A-"},
         "none"},
        {"run, before its first frame, which marks nothing",
         [&] {
             // Ends the loop, which would otherwise go on waiting for events. B hears the tick
             // without the focus because timer events go to every widget that is in use.
             b.onHandle = [&](const event&) { form.stop(); };
             form.setTimerToAll(true);
             form.setFocusMarker(true);
             a.setVisible(false);
             // Earlier rows painted A, and a form without a background does not erase a hidden
             // widget, so the old pixels would fail the backdrop check below.
             clear();
             // Queued before run, so the loop finds an event that reaches B and stops it.
             kit::timer_tick(1);
             form.run();
             EXPECT_TRUE(area_is(100, 100, 139, 139, backdrop)) << "no mark on the hidden A";
         },
         {"A-", "B timer"},
         "none"},
    };
    for (const auto& r : rows) {
        // Form and probes are shared by the rows. The states and the callbacks must be reset
        // before setFocus below, since a disabled or hidden A would be refused the focus.
        for (Probe* p : {&a, &b}) {
            p->setEnabled(true), p->setVisible(true);
            p->onHandle = nullptr, p->onFocus = nullptr;
        }
        form.setTimerToAll(false);
        form.setFocusMarker(false);
        form.setFocus(a);
        // Getting the focus onto A may itself log notices; each row starts from an empty log.
        log.clear();
        r.act();
        EXPECT_EQ(log, r.logged) << r.what;
        EXPECT_EQ(nameOf(form.focus()), r.focus) << r.what;
    }
}

TEST_F(StateScreen, AHeldPressEndsWithTheWidgetThatHeldIt) {
    // With mouse capture a left press on A keeps the focus there until the
    // release; A takes itself out on the drag that follows, and the next
    // motion is free to move the focus.
    const struct {
        const char* what;
        // Called from inside A's own handle, so the form must cope with a widget that is disabled,
        // hidden or even removed while it is handling an event.
        std::function<void(Form&, Probe&)> takeOut;
    } rows[] = {
        {"disabled", [](Form&, Probe& a) { a.setEnabled(false); }},
        {"hidden", [](Form&, Probe& a) { a.setVisible(false); }},
        {"removed", [](Form& form, Probe& a) { form.remove(a); }},
    };
    for (const auto& r : rows) {
        lines log;
        Probe a{100, 100, "A", log}, b{200, 100, "B", log};
        Form form;
        form.add(a);
        form.add(b);
        form.setMouseCapture(true);
        a.onHandle = [&](const event& ev) {
            // Motion carries button 0 and the press does not, so the press starts the capture
            // undisturbed and only the drag takes A out.
            if (ev.button == 0) r.takeOut(form, a);
        };
        form.pass(press(110, 110));
        form.pass(mouse(115, 110, 0));
        // Discards the press, the drag and any notice to A. If the hold outlived A, the next
        // motion could not move the focus to B.
        log.clear();
        form.pass(mouse(210, 110, 0));
        EXPECT_EQ(log, (lines{"B+", "B mouse 0"})) << r.what;
    }
}

TEST_F(StateScreen, AProgramsOwnListFollowsTheSameRules) {
    // The using-declaration makes passOver callable from the test, which then supplies its own
    // list and focus index and adds no widget to the form.
    struct OwnLoop : Form {
        using Form::passOver;
    } form;
    lines log;
    Probe a{100, 100, "A", log}, b{200, 100, "B", log};
    const std::vector<Widget*> list{&a, &b};
    // An index into the list, updated by passOver: 0 is A, 1 is B and -1 means no focus.
    int focus = 0;

    b.setEnabled(false);
    form.passOver(press(210, 110), list, focus);
    EXPECT_EQ(focus, 0) << "a press on the disabled B is a miss";
    EXPECT_EQ(log, (lines{"A mouse 1"}));

    // The first pass drew B, as disabled widgets are still drawn, so its pixels must go before the
    // check that the hidden B is not.
    clear();
    b.setEnabled(true);
    b.setVisible(false);
    a.setEnabled(false);
    log.clear();
    form.passOver(press(210, 110), list, focus);
    EXPECT_EQ(focus, -1) << "the disabled A loses the focus";
    EXPECT_EQ(log, (lines{"A-"})) << "and the press on the hidden B reaches nobody";
    EXPECT_TRUE(area_is(200, 100, 239, 139, backdrop)) << "the hidden B is not drawn";
}

// ---- the greyed look ------------------------------------------------------------

struct Point {
    int x, y;
    // Equal in both states where greying must not show, as for the black faces and interiors.
    std::uint32_t enabled, disabled;
    const char* what;
};

// A text in one ink: its first cell, and how many cells hold that ink.
struct Ink {
    // In the rows that have text, this is the widget's corner moved 2 right and 20 down: a widget
    // at (20, 60) has its text at (22, 80).
    int x, baseline;
    // The counts differ only for the active text box: "ab" and the marker fill 3 cells, and
    // disabling it leaves 2. A count of 0 marks a widget without text.
    int cells, cellsDisabled;
    std::uint32_t enabled, disabled;
};

TEST_F(StateScreen, DisabledBuiltInWidgetsAreDrawnGreyed) {
    const struct {
        const char* what;
        // A factory and not a widget, because each row is drawn twice and both states must start
        // from a newly built one.
        std::function<std::unique_ptr<Widget>()> make;
        std::vector<Point> points;
        Ink ink;
    } rows[] = {
        {"Label", [] { return std::make_unique<Label>(20, 20, 0, 0, "Name"); }, {}, {22, 40, 4, 4, white, grey}},
        {"Label in a colour",
         [] {
             auto l = std::make_unique<Label>(20, 20, 0, 0, "Name");
             l->setColor(0, 200, 100);
             return l;
         },
         {},
         {22, 40, 4, 4, 0x00C864, 0x006432}},
        {"Button",
         [] { return std::make_unique<Button>(20, 60, 80, 30, "OK", nullptr); },
         {{20, 60, white, grey, "frame"}, {99, 89, white, grey, "frame"}, {21, 61, black, black, "face"}},
         {22, 80, 2, 2, white, grey}},
        {"Button pressed",
         [] {
             auto b = std::make_unique<Button>(20, 60, 80, 30, "OK", nullptr);
             // Pressed while still enabled; the loop disables it afterwards. The row thus shows
             // that a button already red turns black when disabled.
             b->handle(press(50, 75));
             return b;
         },
         {{21, 61, pressed_red, black, "face"}},
         {22, 80, 2, 2, white, grey}},
        {"CheckBox ticked",
         [] {
             auto c = std::make_unique<CheckBox>(20, 100, 20, 20);
             // The two stroke points exist only on a ticked box; they lie 4 and 15 pixels in from
             // its corner on one diagonal.
             c->setChecked(true);
             return c;
         },
         {{20, 100, white, grey, "frame"},
          {21, 101, white, grey, "frame's inner line"},
          {22, 110, black, black, "interior"},
          {24, 104, white, grey, "stroke"},
          {35, 115, white, grey, "stroke"}},
         {0, 0, 0, 0, 0, 0}},
        {"TextBox active: the marker goes",
         [] {
             auto t = std::make_unique<TextBox>(20, 130, 120, 30, "ab");
             // Makes the box active so that it shows its marker, the third cell of ink.
             t->handle(press(30, 140));
             return t;
         },
         {{20, 130, white, grey, "frame"}, {21, 131, black, black, "face"}},
         {22, 150, 3, 2, white, grey}},
        {"TextBox inactive",
         [] { return std::make_unique<TextBox>(20, 130, 120, 30, "ab"); },
         {{139, 159, white, grey, "frame"}},
         {22, 150, 2, 2, white, grey}},
        {"NumericUpDown",
         [] { return std::make_unique<NumericUpDown>(20, 170, 60, 30, 5, 100); },
         {{20, 170, white, grey, "frame"},
          {65, 170, white, grey, "up button"},
          {66, 171, black, black, "up button's face"},
          {73, 170, chevron, grey_chevron, "the up chevron's tip"},
          {65, 185, chevron, grey_chevron, "the chevrons' start"},
          {80, 185, chevron, grey_chevron, "the chevrons' end, a column right of the buttons"}},
         {22, 190, 1, 1, white, grey}},
    };
    for (const auto& r : rows) {
        for (const bool enabled : {true, false}) {
            const std::string state = enabled ? ", enabled" : ", disabled";
            clear();
            const std::unique_ptr<Widget> w = r.make();
            // Follows make, so whatever state the factory's events left behind is already there
            // when the widget is disabled.
            w->setEnabled(enabled);
            w->draw();
            for (const Point& p : r.points)
                EXPECT_TRUE(pixel_is(p.x, p.y, enabled ? p.enabled : p.disabled)) << r.what << state << ": " << p.what;
            if (r.ink.cells == 0) continue;
            const std::uint32_t want = enabled ? r.ink.enabled : r.ink.disabled;
            const std::uint32_t other = enabled ? r.ink.disabled : r.ink.enabled;
            EXPECT_EQ(inked_cells(r.ink.x, r.ink.baseline, want), enabled ? r.ink.cells : r.ink.cellsDisabled)
                << r.what << state << ": the text";
            // Guards against text drawn partly in the other state's colour, which the count above
            // alone would not show.
            EXPECT_EQ(inked_cells(r.ink.x, r.ink.baseline, other), 0) << r.what << state << ": the text";
        }
    }
}

TEST_F(StateScreen, AButtonDisabledByItsOwnActionComesBackBlack) {
    // A press runs the action, which disables the button; enabled again
    // later, it shows the black face until it hears another event.
    for (const bool onRelease : {false, true}) {
        int runs = 0;
        // The action needs the button, but it is handed to the button's own constructor. The
        // pointer is filled in right after, before any event can run the action.
        Widget* self = nullptr;
        Button apply(20, 60, 80, 30, "Apply", [&] {
            ++runs;
            self->setEnabled(false);
        });
        self = &apply;
        apply.setActOnRelease(onRelease);
        Form form;
        form.add(apply);
        form.pass(press(50, 75));
        // A release is reported as the negated button. In the other mode the press has already run
        // the action and disabled the button.
        if (onRelease) form.pass(mouse(50, 75, -btn_left));
        EXPECT_EQ(runs, 1) << (onRelease ? "on the release" : "on the press");
        // Disabling itself inside its action costs the button the focus in the same pass.
        EXPECT_EQ(form.focus(), nullptr);
        clear();
        apply.setEnabled(true);
        apply.draw();
        // The pressed look must not survive the time spent disabled, or the face would come back
        // red; the white frame checked next shows that the button is drawn as enabled.
        EXPECT_TRUE(pixel_is(21, 61, black)) << (onRelease ? "on the release" : "on the press");
        EXPECT_TRUE(pixel_is(20, 60, white)) << (onRelease ? "on the release" : "on the press");
    }
}

// A small settings form through the test kit: a name field and an Apply
// button that is disabled until the name is typed.
TEST_F(StateScreen, ThroughTheKitADisabledButtonIsGreyAndClicksOnItAreMisses) {
    TextBox name(20, 20, 150, 30, "");
    int applied = 0;
    Button apply(180, 20, 80, 30, "Apply", [&] { ++applied; });
    apply.setEnabled(false);
    // Ties the button's state to the text on each change: the first letter typed enables it and
    // the backspace that empties the box disables it.
    name.setOnChange([&] { apply.setEnabled(!name.getIncludedText().empty()); });
    Form form;
    form.add(name);
    form.add(apply);

    // Clicks and keys are queued here and played when kit::run is called, so the checks after it
    // see the form once they have been handled.
    kit::click(200, 35);
    kit::run(form);
    EXPECT_EQ(applied, 0) << "a click on the disabled button";
    EXPECT_EQ(form.focus(), nullptr) << "a click on the disabled button";
    EXPECT_TRUE(no_mismatch(kit::pixel_mismatch(gout, 180, 20, grey))) << "the disabled button's frame";
    EXPECT_TRUE(no_mismatch(kit::pixel_mismatch(gout, 181, 21, black))) << "the disabled button's face";
    EXPECT_EQ(inked_cells(182, 40, grey), 5) << "the disabled caption";

    kit::click(30, 35);
    kit::type("Ada");
    // Queued in the same run as the typing. It acts because events are handled in order, and the
    // button is enabled by the time the click is reached.
    kit::click(200, 35);
    kit::run(form);
    EXPECT_EQ(applied, 1) << "enabled by the typing, the click acts";
    EXPECT_EQ(form.focus(), &apply);
    EXPECT_TRUE(no_mismatch(kit::pixel_mismatch(gout, 180, 20, white))) << "the enabled button's frame";
    EXPECT_EQ(inked_cells(182, 40, white), 5) << "the enabled caption";

    // Cleared again: the box keeps the focus through a click on the button,
    // and hears that press outside it, as on an empty spot.
    kit::click(30, 35);
    // One backspace for each letter of "Ada"; the third empties the box, so the button is disabled
    // before the click that follows.
    for (int i = 0; i < 3; ++i) kit::key(key_backspace);
    kit::click(200, 35);
    kit::run(form);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(form.focus(), &name);
    EXPECT_EQ(name.getIncludedText(), "") << "the press on the button made the box inactive";
    EXPECT_TRUE(no_mismatch(kit::pixel_mismatch(gout, 180, 20, grey))) << "greyed again";
}

// ---- the label's colour ------------------------------------------------------------

TEST_F(StateScreen, ALabelDrawsItsTextInTheColourGiven) {
    const struct {
        const char* what;
        // Tells a label never given a colour from one set to black, since both rows hold 0, 0, 0.
        bool set;
        // In the last row 266 is 0x10A and keeps 0x0A, -1 keeps 0xFF, and 300 is 0x12C and keeps
        // 0x2C, which makes 0x0AFF2C.
        int r, g, b;
        std::uint32_t ink;
    } cases[] = {
        {"white until set", false, 0, 0, 0, white},
        {"red", true, 255, 0, 0, 0xFF0000},
        {"any colour", true, 0, 200, 100, 0x00C864},
        {"black", true, 0, 0, 0, black},
        {"components past a byte keep their low byte, as color takes them", true, 256 + 10, -1, 300, 0x0AFF2C},
    };
    for (const auto& c : cases) {
        for (const bool background : {false, true}) {
            clear();
            Label label(20, 20, 0, 0, "Text");
            // A dark grey that matches none of the inks, so the black text can still be counted on
            // it.
            if (background) label.setBackground(0x20, 0x20, 0x20);
            if (c.set) label.setColor(c.r, c.g, c.b);
            label.draw();
            EXPECT_EQ(inked_cells(22, 40, c.ink), 4) << c.what << (background ? ", on a background" : "");
            // Skipped for the white label, whose own four cells would be counted; for the others
            // it proves that no letter kept the default colour.
            if (c.ink != white) {
                EXPECT_EQ(inked_cells(22, 40, white), 0) << c.what << (background ? ", on a background" : "");
            }
        }
    }
}

}  // namespace
