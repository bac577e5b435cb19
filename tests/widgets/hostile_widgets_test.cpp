// Widgets built from hostile values: zero and negative sizes, no rows or one
// row in view, empty lists, bounds the wrong way round or at the ends of int,
// texts of 10,000 bytes and of control and high bytes, and places partly or
// wholly off the window. Each one draws and handles a burst of events (the
// sanitizer build catches writes out of bounds) and keeps what can be
// checked of it: values, texts, lists and, where the window shows the widget
// whole, its drawing; a widget wholly off the window paints nothing on it.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "button.hpp"
#include "checkbox.hpp"
#include "label.hpp"
#include "listbox.hpp"
#include "numericupdown.hpp"
#include "oracles.hpp"
#include "storm.hpp"
#include "support.hpp"
#include "textbox.hpp"

using namespace genv;
using namespace rob;
using namespace support;

namespace {

// Decides whether a trial may compare pixels. The right and bottom edges are exclusive: {560, 580,
// 120, 30} ends at x = 680 and fails, while a box ending exactly at 600 passes. Zero and negative
// sizes fail as well, since they have no drawing to compare.
bool wholeOnWindow(const Rect& r) {
    return r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= 600 && r.y + r.h <= 600;
}

// A widget and what can be checked of it after every step.
class Trial {
public:
    // Virtual because the test deletes trials through a pointer to Trial.
    virtual ~Trial() = default;
    virtual Widget& widget() = 0;
    // Applies one step to the widget and, in the derived trials, to what is expected of it. An
    // empty string means success; other text describes the failure and ends the case. This default
    // looks at the event alone, so a trial that relies on it must not be given add or delete
    // steps.
    virtual std::string step(const Step& s) {
        widget().handle(s.ev);
        return {};
    }
    virtual std::string check() { return {}; }
};

// Widget has no virtual destructor: every trial holds its widget by its own type.
class LabelTrial : public Trial {
    Label label;

public:
    // Overrides neither step nor check, so a label case tests that drawing and handling survive
    // the text and the size, plus the pixel scan when it is off the window.
    LabelTrial(Rect g, const std::string& text) : label(g.x, g.y, g.w, g.h, text) {}
    Widget& widget() override { return label; }
};

class ButtonTrial : public Trial {
    Rect r;
    // Two independent counts: presses is raised by the button's own action, expected by the trial
    // from the event's position.
    int presses = 0, expected = 0;
    Button button;

public:
    // The action captures this, so the trial must stay at one address for its whole life; the
    // cases create it with new and do not copy it. Without an action the button gets an empty
    // std::function.
    ButtonTrial(Rect g, const std::string& caption, bool withAction)
        : r(g),
          button(g.x, g.y, g.w, g.h, caption, withAction ? std::function<void()>([this] { ++presses; }) : nullptr) {}
    Widget& widget() override { return button; }
    std::string step(const Step& s) override {
        button.handle(s.ev);
        // The condition is added as 0 or 1. It looks at left presses alone: a release carries the
        // negative button number and motion carries 0.
        expected += s.ev.type == ev_mouse && s.ev.button == btn_left && strictlyInside(r, s.ev.pos_x, s.ev.pos_y);
        return {};
    }
    std::string check() override {
        // A count of zero passes because a button built without an action has nothing to raise it.
        if (presses != 0 && presses != expected)
            return "the action ran " + std::to_string(presses) + " times for " + std::to_string(expected) + " presses";
        return {};
    }
};

class CheckTrial : public Trial {
    Rect r;
    // The expected state, flipped by the trial under the same events that should flip the box:
    // Enter, Space and a left press strictly inside.
    bool checked = false;
    CheckBox box;

public:
    explicit CheckTrial(Rect g) : r(g), box(g.x, g.y, g.w, g.h) {}
    Widget& widget() override { return box; }
    std::string step(const Step& s) override {
        box.handle(s.ev);
        // A key's release has the negative code, so holding and letting go of Space flips the
        // state once, not twice.
        if (s.ev.type == ev_key && (s.ev.keycode == key_enter || s.ev.keycode == key_space)) checked = !checked;
        if (s.ev.type == ev_mouse && s.ev.button == btn_left && strictlyInside(r, s.ev.pos_x, s.ev.pos_y))
            checked = !checked;
        return {};
    }
    std::string check() override { return box.is_checked() == checked ? "" : "is_checked disagrees with the presses"; }
};

// The box and the model receive the same events in the same order, and check then compares them.
// The model also keeps the rectangle, which decides whether the drawing can be compared.
class TextTrial : public Trial {
    TextModel model;
    TextBox box;

public:
    TextTrial(Rect g, const std::string& text) : model{g, text}, box(g.x, g.y, g.w, g.h, text) {}
    Widget& widget() override { return box; }
    std::string step(const Step& s) override {
        box.handle(s.ev);
        model.handle(s.ev);
        return {};
    }
    std::string check() override { return checkTextBox(box, model, wholeOnWindow(model.r)); }
};

class NumTrial : public Trial {
    NumModel model;
    NumericUpDown num;

public:
    NumTrial(Rect g, int lo, int hi) : model(g, lo, hi), num(g.x, g.y, g.w, g.h, lo, hi) {}
    Widget& widget() override { return num; }
    std::string step(const Step& s) override {
        num.handle(s.ev);
        model.handle(s.ev);
        return {};
    }
    std::string check() override {
        // Bounds the wrong way round: nothing moves the value off minv.
        if (model.lo > model.hi && num.getValue() != model.lo)
            return "with minv > maxv the value moved to " + std::to_string(num.getValue());
        // A box less than 25 high is not compared by its drawing: the cases 1 and 3 high keep the
        // check of their value alone.
        return checkNumeric(num, model, wholeOnWindow(model.r) && model.r.h >= 25);
    }
};

class ListTrial : public Trial {
    // Must stay the first member. Members are built in this order, so standard output is already
    // being caught when the list box's constructor writes to it, and the catching ends after the
    // list box is gone.
    kit::capture_stdout out;
    ListModel model;
    bool pixels;
    std::unique_ptr<ListBox> list;
    std::string built;

public:
    ListTrial(Rect g, const std::vector<std::string>& items, unsigned rows, bool readPixels)
        : model(g, items, rows), pixels(readPixels), list(new ListBox(g.x, g.y, g.w, g.h, items, rows)) {
        // Kept for the first step, because a constructor has no way to return a failure text.
        built = out.take();
    }
    Widget& widget() override { return *list; }
    std::string step(const Step& s) override {
        if (!built.empty()) {
            // The constructor is expected to write the number of rows it can fill: 10 items in 3
            // rows give "3", 5 items in UINT_MAX rows give "5", and no rows give "0". The explicit
            // 64-bit type lets std::min take the two differently typed counts.
            const std::string want = std::to_string(std::min<std::uint64_t>(model.items.size(), model.rows));
            if (built != want) return "the constructor wrote \"" + built + "\", expected \"" + want + "\"";
            built.clear();
        }
        if (s.kind == Step::handle) {
            list->handle(s.ev);
            model.handle(s.ev);
        } else if (s.kind == Step::add) {
            list->addElement(s.item);
            model.add(s.item);
        } else {
            list->deleteElement();
            // remove both updates the model and returns the text expected from the list box, so it
            // has to run exactly once per deletion.
            const std::string got = out.take(), want = model.remove();
            if (got != want) return "deleteElement wrote \"" + got + "\", expected \"" + want + "\"";
        }
        return {};
    }
    std::string check() override { return checkList(*list, model, pixels, true); }
};

// One row of the table. It holds a recipe for the trial, not the trial itself, so the widget is
// built when its turn comes, with the window open and freshly filled.
struct Case {
    std::string name;
    Rect rect;
    // Returns an object made with new; the caller owns it and wraps it in a unique_ptr at once.
    std::function<Trial*()> make;
    // Set for list boxes, whose trial understands steps that add and delete items as well as
    // events.
    bool listOps = false;
    // Wholly off the window: with the pen parked in the bottom right corner,
    // every move is refused and nothing may show but that corner's pixel.
    bool offWindow = false;
};

// Repeats the range from .. to, both ends included, until there are n bytes. For 0x00 .. 0x1F the
// span is 32, so byte 32 is 0x00 again; 40 bytes from 0x7F stop at 0xA6. The 1u keeps the span's
// last value in the cycle.
std::string bytes(std::size_t n, unsigned char from, unsigned char to) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(from + i % (to - from + 1u)));
    return s;
}

// The first letter tells neighbouring items apart: "Aitem", "Bitem" and so on. It starts again
// after 26, so in a list of 40 the 27th item is "Aitem" once more.
std::vector<std::string> items(std::size_t n, const std::string& base = "item") {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(std::string(1, static_cast<char>('A' + i % 26)) + base);
    return out;
}

// This and the helpers below capture by value. The texts they are given are locals of cases(),
// gone by the time make is called, so a capture by reference would dangle.
Case label(const std::string& name, Rect r, const std::string& text, bool off = false) {
    return {name, r, [=] { return new LabelTrial(r, text); }, false, off};
}
Case button(const std::string& name, Rect r, const std::string& caption, bool action = true, bool off = false) {
    return {name, r, [=] { return new ButtonTrial(r, caption, action); }, false, off};
}
Case check(const std::string& name, Rect r, bool off = false) {
    return {name, r, [=] { return new CheckTrial(r); }, false, off};
}
Case textBox(const std::string& name, Rect r, const std::string& text, bool off = false) {
    return {name, r, [=] { return new TextTrial(r, text); }, false, off};
}
Case numeric(const std::string& name, Rect r, int lo, int hi, bool off = false) {
    return {name, r, [=] { return new NumTrial(r, lo, hi); }, false, off};
}
// The caller says whether pixels can be compared, where the text and numeric trials work it out
// from the rectangle. The true near the end switches on the adding and deleting of items.
Case list(const std::string& name, Rect r, std::vector<std::string> c, unsigned rows, bool pixels, bool off = false) {
    return {name, r, [=] { return new ListTrial(r, c, rows, pixels); }, true, off};
}

// The order of the rows matters: the test passes 7000 plus the row's index to makeSteps, so a row
// inserted in the middle changes that number for the rows after it, while one appended at the end
// leaves them alone.
std::vector<Case> cases() {
    // The control bytes include 0x00, so these texts must be handled by length, and 0x0A, the line
    // feed, which comes round once every 32 bytes: 313 times in 10,000.
    const std::string long10k(10000, 'W'), controls = bytes(10000, 0x00, 0x1F), high = bytes(10000, 0x7F, 0xFF);
    return {
        // sizes
        label("label 0 x 0", {10, 10, 0, 0}, "x"),
        label("label of negative size", {100, 100, -50, -50}, "neg"),
        button("button 0 x 0", {50, 50, 0, 0}, ""),
        button("button of negative size", {300, 300, -120, -40}, "Negative"),
        button("button 1 x 1", {10, 10, 1, 1}, "1"),
        button("button 2 x 2", {10, 10, 2, 2}, "2"),
        button("button without an action", {100, 100, 80, 30}, "none", false),
        check("check box 0 x 0", {20, 20, 0, 0}),
        check("check box of negative size", {200, 200, -30, -30}),
        check("check box 3 x 3", {50, 50, 3, 3}),
        check("check box 8 x 8", {50, 50, 8, 8}),
        check("check box 9 x 1", {50, 50, 9, 1}),
        textBox("text box 0 x 0", {30, 30, 0, 0}, ""),
        textBox("text box of negative size", {200, 200, -100, -30}, "abc"),
        textBox("text box 5 wide", {30, 30, 5, 30}, ""),
        numeric("numeric up-down 0 x 0", {10, 10, 0, 0}, 0, 10),
        numeric("numeric up-down of negative size", {300, 300, -60, -30}, -5, 5),
        numeric("numeric up-down 1 high", {100, 100, 60, 1}, 0, 3),
        numeric("numeric up-down 3 x 3", {100, 100, 3, 3}, 0, 3),
        list("list box 0 x 0", {10, 10, 0, 0}, items(10), 3, false),
        list("list box of negative size", {400, 400, -200, -210}, items(10), 7, false),
        list("list box 12 x 1", {100, 100, 12, 1}, items(10), 3, false),
        // rows in view, empty lists
        list("no rows in view", {40, 40, 200, 300}, items(10), 0, true),
        list("one row, three items", {40, 40, 200, 300}, items(3), 1, true),
        list("one row, one item", {40, 40, 200, 300}, items(1), 1, true),
        // rows past the window's bottom are drawn from wherever the pen was left
        list("more rows than fit anywhere", {40, 40, 200, 500}, items(5), UINT_MAX, false),
        list("empty, seven rows", {40, 40, 200, 300}, {}, 7, true),
        list("empty, no rows", {40, 40, 200, 300}, {}, 0, true),
        list("empty, one row", {40, 40, 200, 300}, {}, 1, true),
        // bounds
        numeric("minv > maxv", {100, 100, 160, 60}, 50, 10),
        numeric("minv INT_MAX, maxv INT_MIN", {100, 100, 160, 60}, INT_MAX, INT_MIN),
        numeric("minv 0, maxv -1", {100, 100, 160, 60}, 0, -1),
        numeric("bounds INT_MIN .. INT_MAX", {100, 100, 160, 60}, INT_MIN, INT_MAX),
        numeric("bounds INT_MAX .. INT_MAX", {100, 100, 160, 60}, INT_MAX, INT_MAX),
        numeric("bounds INT_MIN .. INT_MIN", {100, 100, 160, 60}, INT_MIN, INT_MIN),
        numeric("bounds INT_MAX - 1 .. INT_MAX", {100, 100, 160, 60}, INT_MAX - 1, INT_MAX),
        numeric("bounds INT_MIN .. INT_MIN + 1", {100, 100, 160, 60}, INT_MIN, INT_MIN + 1),
        numeric("bounds INT_MAX - 10 .. INT_MAX", {100, 100, 160, 60}, INT_MAX - 10, INT_MAX),
        numeric("bounds INT_MIN .. INT_MIN + 10", {100, 100, 160, 60}, INT_MIN, INT_MIN + 10),
        // texts
        label("label of 10,000 bytes", {5, 5, 10, 10}, long10k),
        label("label of control bytes", {5, 5, 10, 10}, controls),
        label("label of high bytes", {5, 300, 10, 10}, high),
        button("button with a caption of 10,000 bytes", {100, 100, 80, 30}, long10k),
        button("button with a caption of control bytes", {100, 100, 80, 30}, controls),
        textBox("text box of 10,000 bytes", {20, 20, 200, 30}, long10k),
        textBox("text box of control bytes", {20, 20, 200, 30}, controls),
        textBox("text box of high bytes", {20, 20, 200, 30}, high),
        textBox("text box of high bytes that fit", {20, 20, 560, 30}, bytes(40, 0x7F, 0xFF)),
        list("list of 10,000-byte items", {40, 40, 200, 300}, items(12, long10k), 5, true),
        list("list of control-byte items", {40, 40, 200, 300}, items(12, controls), 5, true),
        list("list of line feeds", {40, 40, 200, 300}, std::vector<std::string>(9, "\n\n\n"), 5, true),
        // partly off the window
        button("button off the top left", {-30, -10, 100, 40}, "Partly"),
        textBox("text box off the bottom right", {560, 580, 120, 30}, "edge"),
        numeric("numeric up-down off the left", {-40, 300, 60, 30}, 5, 100),
        list("list box off the top", {500, -100, 200, 210}, items(19), 7, false),
        check("check box off the bottom right", {590, 590, 40, 40}),
        label("label off the right", {590, 300, 0, 0}, "Partly off"),
        // wholly off the window
        button("button right of the window", {700, 100, 60, 30}, "Far", true, true),
        textBox("text box above and left of the window", {-500, -500, 120, 30}, "far", true),
        label("label below the window", {100, 700, 0, 0}, "far", true),
        list("list box a million pixels left", {-1000000, 200, 200, 210}, items(19), 7, false, true),
        list("list box far below", {300, 100000, 200, 210}, items(19), 7, false, true),
        check("check box a million pixels down and right", {1000000, 1000000, 40, 40}, true),
        numeric("numeric up-down below and right of the window", {700, 700, 60, 30}, 5, 100, true),
        // more items than the box is tall: less than a pixel of track per line
        list("list longer than the box is tall", {40, 40, 200, 24}, items(40), 1, true),
    };
}

class HostileConstruction : public ::testing::Test {
protected:
    // The window is opened once for the suite; the test itself repaints it between cases.
    static void SetUpTestSuite() { kit::open_window(); }
};

TEST_F(HostileConstruction, EachCaseDrawsAndHandlesABurstOfEvents) {
    const std::vector<Case> table = cases();
    for (std::size_t c = 0; c < table.size(); ++c) {
        const Case& hc = table[c];
        SCOPED_TRACE(hc.name);
        // Removes the previous case's drawing. The scan for stray pixels below relies on starting
        // from a window of one colour.
        fill(gout, backdrop);
        std::unique_ptr<Trial> trial(hc.make());
        // The steps are given two rectangles, the widget's own and the whole window. Cases without
        // list operations pass noList, since their trials would treat an add or a delete as an
        // event.
        const std::vector<Step> steps =
            makeSteps({hc.rect, {0, 0, 600, 600}}, 7000 + static_cast<std::uint32_t>(c), 4000, hc.listOps ? 0 : noList);
        std::string bad;
        std::size_t i = 0;
        // Stops at the first failure. The widget is drawn after each step, even a failed one, but
        // check runs only if the step succeeded, so the earlier message is not overwritten.
        for (; i < steps.size() && bad.empty(); ++i) {
            bad = trial->step(steps[i]);
            // Repeated before each draw, because the draw before may have moved the pen. A widget
            // whose moves are refused then paints from this corner, where at most one pixel can
            // show.
            if (hc.offWindow) gout << move_to(599, 599);
            trial->widget().draw();
            if (bad.empty()) bad = trial->check();
        }
        trial.reset();  // a list box's trial catches standard output, where failed checks print
        // The loop has already advanced i when it ends, so i - 1 is the last step carried out: the
        // failing one, or the final one if nothing failed.
        EXPECT_EQ(bad, "") << "after step " << i - 1 << ", " << describe(steps[i - 1]);
        // One scan after the last step is enough, because the window is not cleared between steps
        // and a stray pixel stays where it was painted.
        if (hc.offWindow) {
            int painted = 0;
            for (int y = 0; y < 600; ++y)
                for (int x = 0; x < 600; ++x)
                    if (at(x, y) != backdrop && !(x == 599 && y == 599)) {
                        // Only the first stray pixel is reported with its place and colour; the
                        // rest are counted, so a widget painting thousands of them does not flood
                        // the output.
                        if (painted++ == 0) ADD_FAILURE() << "painted at (" << x << ", " << y << "): " << hex(at(x, y));
                    }
            EXPECT_EQ(painted, 0) << "pixels painted by a widget wholly off the window";
        }
    }
    std::fprintf(stderr, "hostile construction: %zu cases\n", table.size());
}

}  // namespace
