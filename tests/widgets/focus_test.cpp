// Form and the focus: the notices a widget gets however the focus moves,
// Tab stops declared by the widgets and a chosen Tab order, setFocus, the
// options focus on click, focus activation and the focus marker, and run's
// first frame and stop. Each option's table says what happens with it on and
// with it off, so every row shows what the option adds.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "button.hpp"
#include "checkbox.hpp"
#include "form.hpp"
#include "label.hpp"
#include "listbox.hpp"
#include "numericupdown.hpp"
#include "support.hpp"
#include "textbox.hpp"

using namespace support;
using namespace genv;

namespace {

using lines = std::vector<std::string>;

// A 40 x 40 square that logs its notices ("A+", "A-") and what it handles
// ("A key 120"), paints its whole rectangle, and may refuse Tab.
class Probe : public Widget {
public:
    Probe(int x, int y, std::string n, lines& log, bool tabStop = true)
        : Widget(x, y, 40, 40), name(std::move(n)), log(log), tabStop(tabStop) {}
    void draw() const override { gout << move_to(_x, _y) << color(128, 128, 128) << box(_size_x, _size_y); }
    void handle(event ev) override {
        log.push_back(name + (ev.type == ev_key     ? " key " + std::to_string(ev.keycode)
                              : ev.type == ev_mouse ? " mouse " + std::to_string(ev.button)
                                                    : " timer"));
    }
    void focusChanged(bool gained) override { log.push_back(name + (gained ? "+" : "-")); }
    bool takesFocus() const override { return tabStop; }

    const std::string name;

private:
    lines& log;
    const bool tabStop;
};

std::string nameOf(const Widget* w) {
    if (w == nullptr) return "none";
    const auto* p = dynamic_cast<const Probe*>(w);
    return p ? p->name : "?";
}

// A at (100, 100), B at (200, 100), C at (120, 100) over the right part of A,
// D at (300, 100); a label with a size between them. Every option off.
class FocusTest : public Screen {
protected:
    void SetUp() override {
        Screen::SetUp();
        form.add(a);
        form.add(b);
        form.add(c);
        form.add(caption);
        form.add(d);
    }
    // What one pass or one call logged.
    lines pass(const event& ev) {
        log.clear();
        form.pass(ev);
        return log;
    }
    lines call(void (Form::*f)(Widget&), Widget& w) {
        log.clear();
        (form.*f)(w);
        return log;
    }
    std::string focus() const { return nameOf(form.focus()); }

    lines log;
    Probe a{100, 100, "A", log}, b{200, 100, "B", log}, c{120, 100, "C", log}, d{300, 100, "D", log};
    Label caption{400, 100, 40, 40, "a label with a size"};
    Form form;
};

const event tab = key(key_tab);

TEST_F(FocusTest, EveryChangeOfTheFocusIsToldOnceToBothWidgetsBeforeTheEvent) {
    form.setTabFocus(true);
    Probe stranger{500, 500, "X", log};
    const struct {
        const char* what;
        std::function<lines()> act;
        lines logged;  // notices and handling, in order (draws are not logged)
        const char* focus;
    } steps[] = {
        {"a key before any focus", [&] { return pass(key('a')); }, {}, "none"},
        {"motion gives the focus: the notice comes before the event",
         [&] { return pass(mouse(110, 110, 0)); },
         {"A+", "A mouse 0"},
         "A"},
        {"more motion on A tells nobody", [&] { return pass(mouse(112, 110, 0)); }, {"A mouse 0"}, "A"},
        {"onto C where it overlaps A", [&] { return pass(mouse(130, 110, 0)); }, {"A-", "C+", "C mouse 0"}, "C"},
        {"a miss keeps the focus: no notice", [&] { return pass(mouse(10, 10, btn_left)); }, {"C mouse 1"}, "C"},
        {"a release moves it", [&] { return pass(mouse(210, 110, -btn_left)); }, {"C-", "B+", "B mouse -1"}, "B"},
        {"Tab", [&] { return pass(tab); }, {"B-", "C+"}, "C"},
        {"Tab over the label", [&] { return pass(tab); }, {"C-", "D+"}, "D"},
        {"the Tab release tells nobody", [&] { return pass(key(-key_tab)); }, {}, "D"},
        {"Tab wraps round", [&] { return pass(tab); }, {"D-", "A+"}, "A"},
        {"setFocus", [&] { return call(&Form::setFocus, d); }, {"A-", "D+"}, "D"},
        {"setFocus on the focused widget tells nobody", [&] { return call(&Form::setFocus, d); }, {}, "D"},
        {"setFocus on a widget not in the form does nothing", [&] { return call(&Form::setFocus, stranger); }, {}, "D"},
        {"setFocus on the label, which Tab passes over", [&] { return call(&Form::setFocus, caption); }, {"D-"}, "?"},
        {"the mouse takes it back", [&] { return pass(mouse(310, 110, 0)); }, {"D+", "D mouse 0"}, "D"},
        {"keys go where it is", [&] { return pass(key('k')); }, {"D key 107"}, "D"},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(s.act(), s.logged) << s.what;
        EXPECT_EQ(focus(), s.focus) << s.what;
    }
}

TEST_F(FocusTest, TheNoticeSeesTheNewFocusAndACapturedDragSendsNone) {
    // A widget that reads the form's focus inside its notice.
    struct Reader : Widget {
        Form* form = nullptr;
        lines seen;
        Reader() : Widget(100, 300, 40, 40) {}
        void focusChanged(bool gained) override {
            seen.push_back(std::string(gained ? "gained" : "lost") + ", focus on " +
                           (form->focus() == this ? "me" : nameOf(form->focus())));
        }
    } r;
    r.form = &form;
    form.add(r);
    form.setMouseCapture(true);
    pass(mouse(110, 310, btn_left));
    pass(mouse(110, 110, 0));  // dragged over A: captured, no change
    pass(mouse(110, 110, -btn_left));
    pass(mouse(112, 110, 0));
    EXPECT_EQ(r.seen, (lines{"gained, focus on me", "lost, focus on A"}));
}

// ---- Tab stops and the Tab order -------------------------------------------

TEST(TabStops, TheBuiltInWidgetsKeepTheirChoice) {
    kit::capture_stdout quiet;  // list boxes print their rows
    const std::vector<std::string> none;
    struct Sub : Label {
        using Label::Label;
    };
    const struct {
        const char* what;
        std::unique_ptr<Widget> w;
        bool stop;
    } rows[] = {
        {"a bare Widget", std::make_unique<Widget>(0, 0, 10, 10), true},
        {"Label", std::make_unique<Label>(0, 0, 10, 10, "x"), false},
        {"a class derived from Label", std::make_unique<Sub>(0, 0, 10, 10, "x"), false},
        {"Button", std::make_unique<Button>(0, 0, 10, 10, "x", nullptr), true},
        {"CheckBox", std::make_unique<CheckBox>(0, 0, 10, 10), true},
        {"TextBox", std::make_unique<TextBox>(0, 0, 10, 10, ""), true},
        {"NumericUpDown", std::make_unique<NumericUpDown>(0, 0, 60, 30, 0, 9), true},
        {"ListBox", std::make_unique<ListBox>(0, 0, 60, 90, none, 3), true},
    };
    for (const auto& r : rows) EXPECT_EQ(r.w->takesFocus(), r.stop) << r.what;
}

TEST_F(FocusTest, TabAsksEachWidgetWhetherItStopsThere) {
    // A display-only widget of the program's own, and a label that wants Tab.
    Probe display{100, 200, "E", log, false};
    struct Editable : Label {
        Editable() : Label(200, 200, 40, 40, "editable") {}
        bool takesFocus() const override { return true; }
    } editable;
    form.add(display);
    form.add(editable);
    form.setTabFocus(true);
    lines visited;
    for (int i = 0; i < 6; ++i) {
        pass(tab);
        visited.push_back(form.focus() == &editable ? "editable" : focus());
    }
    EXPECT_EQ(visited, (lines{"A", "B", "C", "D", "editable", "A"}));
}

TEST_F(FocusTest, TabFollowsTheChosenOrder) {
    Probe stranger{500, 500, "X", log};
    // T Tab, S / s Shift down / up, b the mouse onto B; the widgets Tab reached.
    const auto visit = [&](Form& f, const std::string& keys) {
        std::string out;
        for (const char k : keys) {
            if (k == 'S') f.pass(key(key_lshift));
            if (k == 's') f.pass(key(-key_lshift));
            if (k == 'b') f.pass(mouse(210, 110, 0));
            if (k == 'T') {
                f.pass(tab);
                out += f.focus() == nullptr ? "-" : nameOf(f.focus());
            }
        }
        return out;
    };
    const struct {
        const char* what;
        std::vector<Widget*> order;  // chosen before the keys, from no focus
        const char* keys;
        const char* chosen;  // the widgets reached in the chosen order
        const char* added;   // and by the same keys in the order added
    } rows[] = {
        {"another order, round", {&d, &b, &a}, "TTTT", "DBAD", "ABCD"},
        {"Shift+Tab goes back through it", {&d, &b, &a}, "STTTs", "ABD", "DCB"},
        {"the label and a stranger are passed over", {&caption, &c, &stranger, &a}, "TTT", "CAC", "ABC"},
        {"from a widget left out Tab starts at the first", {&d, &a}, "bT", "D", "C"},
        {"and Shift+Tab at the last", {&d, &a}, "bSTs", "A", "A"},
        {"an order with no Tab stop: Tab finds none", {&caption, &stranger}, "TT", "--", "AB"},
        {"an empty order is the order added", {}, "TTT", "ABC", "ABC"},
    };
    for (const auto& r : rows) {
        for (const bool chosen : {true, false}) {
            Form f;
            for (Widget* w : std::vector<Widget*>{&a, &b, &c, &caption, &d}) f.add(*w);
            f.setTabFocus(true);
            if (chosen) f.setTabOrder(r.order);
            EXPECT_EQ(visit(f, r.keys), chosen ? r.chosen : r.added) << r.what << (chosen ? "" : ", order added");
        }
    }
}

// ---- Focus on click ---------------------------------------------------------

TEST_F(FocusTest, OnFocusOnClickOnlyAPressMovesTheFocus) {
    const struct {
        const char* what;
        event ev;
        const char* on;   // the focus after it with the option on
        const char* off;  // and with it off
    } steps[] = {
        {"motion over A", mouse(110, 110, 0), "none", "A"},
        {"a press on A", mouse(110, 110, btn_left), "A", "A"},
        {"motion over B", mouse(210, 110, 0), "A", "B"},
        {"a release over D", mouse(310, 110, -btn_left), "A", "D"},
        {"a right press on B", mouse(210, 110, btn_right), "B", "B"},
        {"the wheel on D: a press too", mouse(310, 110, btn_wheeldown), "D", "D"},
        {"its release on A", mouse(110, 110, -btn_wheeldown), "D", "A"},
        {"a press on no widget keeps it", mouse(10, 10, btn_left), "D", "A"},
        {"a press where C lies over A", mouse(130, 110, btn_middle), "C", "C"},
    };
    for (const bool on : {true, false}) {
        Form f;
        f.add(a);
        f.add(b);
        f.add(c);
        f.add(d);
        f.setFocusOnClick(on);
        for (const auto& s : steps) {
            f.pass(s.ev);
            EXPECT_EQ(nameOf(f.focus()), on ? s.on : s.off) << s.what << (on ? "" : ", option off");
        }
    }
}

TEST_F(FocusTest, OnFocusOnClickThePressGoesToTheWidgetItLandsOn) {
    form.setFocusOnClick(true);
    EXPECT_EQ(pass(mouse(210, 110, btn_left)), (lines{"B+", "B mouse 1"}));
    EXPECT_EQ(pass(mouse(310, 110, 0)), (lines{"B mouse 0"})) << "motion still goes to the focused widget";
    EXPECT_EQ(pass(key('k')), (lines{"B key 107"}));
}

// ---- Text boxes: focus activation and the drifting pointer ------------------

// What a text box of the rows 20..49 or 70..99 shows on its face, read from
// the window after the last pass: its text with the marker "|" while active.
::testing::AssertionResult shows(int top, const std::string& s) {
    return text_drawn_as(21, top + 1, 138, top + 28, 22, top + 20, s, black);
}

void typeInto(Form& f, const std::string& s) {
    for (const char ch : s) {
        f.pass(key(ch));
        f.pass(key(-ch));
    }
}

// Two text boxes A (rows 20..49) and B (rows 70..99) and a button, on a form
// with Tab focus.
struct Boxes {
    TextBox a{20, 20, 120, 30, ""};
    TextBox b{20, 70, 120, 30, ""};
    Button button{160, 20, 60, 30, "OK", nullptr};
    Form form;
    Boxes() {
        form.add(a);
        form.add(b);
        form.add(button);
        form.setTabFocus(true);
    }
};

class TextBoxFocus : public Screen {};

TEST_F(TextBoxFocus, OnFocusActivationTheCaretGoesWithTheFocus) {
    const struct {
        const char* what;
        std::function<void(Boxes&)> act;
        const char* a_on;  // what box A shows with the option on
        const char* b_on;
        const char* a_off;  // and with it off
        const char* b_off;
    } steps[] = {
        {"Tab into A and type",
         [](Boxes& x) {
             x.form.pass(tab);
             typeInto(x.form, "ab");
         },
         "ab|", "", "", ""},
        {"Tab to B and type",
         [](Boxes& x) {
             x.form.pass(tab);
             typeInto(x.form, "cd");
         },
         "ab", "cd|", "", ""},
        {"setFocus on A and type",
         [](Boxes& x) {
             x.form.setFocus(x.a);
             typeInto(x.form, "e");
         },
         "abe|", "cd", "", ""},
        {"a click into B",
         [](Boxes& x) {
             x.form.pass(press(60, 85));
             x.form.pass(mouse(60, 85, -btn_left));
         },
         "abe", "cd|", "", "|"},
        {"the pointer over A, typing",
         [](Boxes& x) {
             x.form.pass(mouse(60, 35, 0));
             typeInto(x.form, "f");
         },
         "abef|", "cd", "", "|"},
        {"Tab twice, onto the button: no caret at all",
         [](Boxes& x) {
             x.form.pass(tab);
             x.form.pass(tab);
         },
         "abef", "cd", "", "|"},
        {"setFocus on A, then a click into it",
         [](Boxes& x) {
             x.form.setFocus(x.a);
             x.form.pass(press(60, 35));
         },
         "abef|", "cd", "|", "|"},
        // Off, the press reaches the focused box as one outside it, as before.
        {"a press on no widget keeps the focus, and the box its caret", [](Boxes& x) { x.form.pass(press(400, 400)); },
         "abef|", "cd", "", "|"},
        {"typing after it", [](Boxes& x) { typeInto(x.form, "g"); }, "abefg|", "cd", "", "|"},
    };
    for (const bool on : {true, false}) {
        clear();
        Boxes x;
        x.form.setFocusActivation(on);
        for (const auto& s : steps) {
            s.act(x);
            const std::string why = std::string(s.what) + (on ? "" : ", option off");
            EXPECT_TRUE(shows(20, on ? s.a_on : s.a_off)) << why << ": box A";
            EXPECT_TRUE(shows(70, on ? s.b_on : s.b_off)) << why << ": box B";
        }
    }
}

TEST_F(TextBoxFocus, OnlyAFormThatAsksForItActivatesABox) {
    TextBox t(20, 20, 120, 30, "x");
    const auto drawn = [&](const std::string& s) {
        t.draw();
        return shows(20, s);
    };
    t.focusChanged(true);  // a notice the program sends itself
    EXPECT_TRUE(drawn("x")) << "a notice from outside a form with the option changes nothing";

    // The option is the sending form's: one without it leaves the box as it is.
    Widget other(300, 300, 10, 10);
    Form with, without;
    with.add(t);
    without.add(t);
    without.add(other);
    with.setFocusActivation(true);
    with.setFocus(t);
    EXPECT_TRUE(drawn("x|"));
    without.setFocus(t);
    without.setFocus(other);
    EXPECT_TRUE(drawn("x|")) << "the focus lost on a form without the option";
}

// The pointer drifting over another box while typing: on focus by click the
// keys still go where the last click was.
TEST_F(TextBoxFocus, OnFocusOnClickTheKeysStayWithTheClickedBox) {
    for (const bool on : {true, false}) {
        clear();
        Boxes x;
        x.form.setFocusOnClick(on);
        x.form.setFocusActivation(true);
        x.form.pass(mouse(60, 35, 0));
        x.form.pass(press(60, 35));
        typeInto(x.form, "ab");
        x.form.pass(mouse(60, 85, 0));  // drifted over B
        typeInto(x.form, "cd");
        const std::string why = on ? "" : ", option off";
        EXPECT_EQ(x.a.getIncludedText(), on ? "abcd" : "ab") << why;
        EXPECT_EQ(x.b.getIncludedText(), on ? "" : "cd") << why;
        EXPECT_TRUE(shows(20, on ? "abcd|" : "ab")) << why;
    }
}

// ---- The focus marker ------------------------------------------------------

// The pixels of columns x0..x1, rows y0..y1, row after row.
std::vector<std::uint32_t> pixels(int x0, int y0, int x1, int y1) {
    std::vector<std::uint32_t> out;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) out.push_back(at(x, y));
    return out;
}

class FocusMarker : public Screen {};

TEST_F(FocusMarker, TheFocusedWidgetGetsARedRingInsideItsRectangleAndNothingElseChanges) {
    kit::capture_stdout quiet;  // list boxes print their rows
    lines log;
    TextBox text(20, 20, 120, 30, "ab");
    Button button(160, 20, 60, 30, "OK", nullptr);
    CheckBox check(240, 20, 30, 30);
    NumericUpDown spin(20, 70, 60, 30, 0, 9);
    ListBox list(300, 20, 200, 120, {"one", "two", "three"}, 4);
    Probe own(20, 200, "own", log);
    Label sized(100, 300, 80, 30, "Label");
    const struct {
        const char* what;
        Widget& w;
    } rows[] = {{"TextBox", text}, {"Button", button},  {"CheckBox", check},         {"NumericUpDown", spin},
                {"ListBox", list}, {"own widget", own}, {"Label with a size", sized}};
    list.setSelectedIndex(1);
    check.setChecked(true);

    for (const auto& r : rows) {
        const int x = r.w.x(), y = r.w.y(), w = r.w.width(), h = r.w.height();
        const auto frame = [&](bool on) {
            clear();
            Form f;
            for (const auto& each : rows) f.add(each.w);
            f.setFocusMarker(on);
            f.setFocus(r.w);
            f.pass(kit::timer_event(1));
            return pixels(x - 1, y - 1, x + w, y + h);
        };
        const std::vector<std::uint32_t> off = frame(false), on = frame(true);
        int ring = 0, other = 0;
        std::string first;
        for (int yy = y - 1, i = 0; yy <= y + h; ++yy)
            for (int xx = x - 1; xx <= x + w; ++xx, ++i) {
                const bool onRing = xx >= x + 1 && xx <= x + w - 2 && yy >= y + 1 && yy <= y + h - 2 &&
                                    (xx == x + 1 || xx == x + w - 2 || yy == y + 1 || yy == y + h - 2);
                const bool wrong = onRing ? on[i] != pressed_red : on[i] != off[i];
                if (wrong && first.empty())
                    first = "(" + std::to_string(xx) + ", " + std::to_string(yy) + "): " + hex(on[i]);
                if (wrong) ++(onRing ? ring : other);
                if (onRing && off[i] == pressed_red) ADD_FAILURE() << r.what << ": red on the ring without the marker";
            }
        EXPECT_EQ(ring, 0) << r.what << ": ring pixels not red, first at " << first;
        EXPECT_EQ(other, 0) << r.what << ": pixels off the ring that the marker changed, first at " << first;
    }
}

TEST_F(FocusMarker, ItGoesWithTheFocusIsDrawnOverEveryWidgetAndStaysInTheWindow) {
    lines log;
    Probe a(100, 100, "A", log), over(120, 100, "C", log), corner(580, 580, "corner", log);
    Widget tiny(300, 300, 2, 2);
    Form f;
    f.add(a);
    f.add(over);
    f.add(corner);
    f.add(tiny);
    f.setFocusMarker(true);

    f.pass(kit::timer_event(1));
    EXPECT_FALSE(has_colour(0, 0, 599, 599, pressed_red)) << "no focus, no marker";

    f.setFocus(a);
    f.pass(kit::timer_event(1));
    EXPECT_TRUE(area_is(101, 101, 138, 101, pressed_red)) << "A's top, over C which is drawn later";
    EXPECT_TRUE(area_is(101, 138, 138, 138, pressed_red)) << "A's bottom";

    f.pass(mouse(150, 110, 0));
    EXPECT_EQ(f.focus(), &over);
    EXPECT_TRUE(area_is(101, 101, 119, 101, 0x808080)) << "A painted over its old marker";
    EXPECT_TRUE(area_is(121, 101, 158, 101, pressed_red)) << "C's top";

    f.setFocus(corner);
    f.pass(kit::timer_event(1));
    EXPECT_TRUE(area_is(581, 581, 599, 581, pressed_red)) << "the top, up to the window's edge";
    EXPECT_TRUE(area_is(581, 581, 581, 599, pressed_red)) << "the left side, down to the edge";

    clear();  // the corner's box reaches past the window, so it paints nothing over its old ring
    f.setFocus(tiny);
    f.pass(kit::timer_event(1));
    EXPECT_FALSE(has_colour(0, 0, 599, 599, pressed_red)) << "a widget too small for a ring inside gets none";
}

// ---- run: the first frame and stop ------------------------------------------

// Logs its draws and keys, and stops the form that runs it on the key 's'.
class Stopper : public Widget {
public:
    Stopper(Form& f, lines& log) : Widget(100, 400, 40, 40), form(f), log(log) {}
    void draw() const override { log.push_back("draw"); }
    void handle(event ev) override {
        if (ev.type != ev_key) return;
        log.push_back("key " + std::to_string(ev.keycode));
        if (ev.keycode == 's') form.stop();
    }

private:
    Form& form;
    lines& log;
};

// Last in this file, in a suite of its own that runs after the others: once
// the window is closed, input stays ended.
class Run : public Screen {};

TEST_F(Run, DrawsTheFirstFrameFirstAndEndsAfterThePassThatCalledStop) {
    lines runLog;
    Form f;
    Stopper s(f, runLog);
    f.add(s);
    f.setFocus(s);
    f.stop();  // outside run: nothing
    for (const int k : {'a', 's', 'b'}) ASSERT_TRUE(kit::key(k));
    kit::close_window();
    ASSERT_EQ(kit::backlog(), 0u) << "the loop waits once SDL's queue is empty";

    f.run();
    EXPECT_EQ(runLog, (lines{"draw", "key 97", "draw", "key -97", "draw", "key 115", "draw"}))
        << "the first frame before the first event; the pass with stop ends the run";

    runLog.clear();
    f.run();
    EXPECT_EQ(runLog, (lines{"draw", "key -115", "draw", "key 98", "draw", "key -98", "draw"}))
        << "run again: the rest of the input, up to the window's close";
}

}  // namespace
