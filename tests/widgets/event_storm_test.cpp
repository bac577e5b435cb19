// A seeded storm of random events into each widget alone and into the whole
// demo form through its loop pass. After every event the widget is drawn and
// its rules are checked: a model of the documented behaviour says what it
// should show and return, and the rules are read back from the window.
//
// Each storm runs in a child process, so that a crash or a sanitizer report
// is caught too. On a failure the test names the seed, finds the shortest
// failing prefix of the run and shrinks the steps of that prefix to the few
// that still fail, and prints them. To replay a run:
//   VELORINTH_STORM_SEED=<seed> VELORINTH_STORM_EVENTS=<steps> widget_event_storm_test --gtest_filter=EventStorm.<name>
// (VELORINTH_STORM_EVENTS sets the number of steps of every storm it runs.)
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "button.hpp"
#include "checkbox.hpp"
#include "demo_form.hpp"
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

// The widget (or form) a storm runs against, built fresh for every replay.
class Subject {
public:
    virtual ~Subject() = default;
    // Does the step, draws, and checks everything after it; empty when all holds.
    virtual std::string apply(const Step& s) = 0;
};

struct Fixture {
    std::string name;
    std::vector<Rect> zones;
    std::size_t events;                              // steps of the storm by default
    std::size_t items;                               // items a list box starts with
    std::function<std::unique_ptr<Subject>()> make;  // builds the subject on a cleared window
    bool listOps = false;                            // steps also append and delete items
    bool rareF1 = false;
};

void clearWindow() { fill(gout, backdrop); }

// Nothing outside `allowed` may be painted: its one-pixel border keeps the backdrop.
std::string ringKept(const Rect& a) {
    for (int x = a.x - 1; x <= a.x + a.w; ++x)
        for (int y : {a.y - 1, a.y + a.h})
            if (at(x, y) != backdrop)
                return "painted outside its area at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    for (int y = a.y; y < a.y + a.h; ++y)
        for (int x : {a.x - 1, a.x + a.w})
            if (at(x, y) != backdrop)
                return "painted outside its area at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return {};
}

// Shared by the subjects of one widget: count the steps, check the ring now and then.
class Alone : public Subject {
public:
    explicit Alone(Rect area) : area(area) { clearWindow(); }
    std::string apply(const Step& s) override {
        std::string bad = step(s);
        if (bad.empty() && ++count % 32 == 0) bad = ringKept(area);
        return bad;
    }

protected:
    virtual std::string step(const Step& s) = 0;

private:
    Rect area;
    std::size_t count = 0;
};

class LabelSubject : public Alone {
    Label label{40, 60, 100, 30, "Robust \xE9s\n label"};

public:
    LabelSubject() : Alone({42, 67, 72, 34}) {}
    std::string step(const Step& s) override {
        label.handle(s.ev);
        label.draw();
        std::string bad = cellMismatch(gout, 42, 80, 'R', backdrop);
        if (bad.empty()) bad = cellMismatch(gout, 42, 97, ' ', backdrop);
        if (bad.empty()) bad = cellMismatch(gout, 50, 97, 'l', backdrop);
        return bad;
    }
};

class ButtonSubject : public Alone {
    int presses = 0, modelPresses = 0;
    bool push = false;
    Button button{100, 100, 120, 40, "Gomb \xF6", [this] { ++presses; }};

public:
    ButtonSubject() : Alone({100, 100, 120, 40}) {}
    std::string step(const Step& s) override {
        button.handle(s.ev);
        push = s.ev.type == ev_mouse && s.ev.button == btn_left &&
               strictlyInside({100, 100, 120, 40}, s.ev.pos_x, s.ev.pos_y);
        modelPresses += push;
        button.draw();
        if (presses != modelPresses)
            return "the action ran " + std::to_string(presses) + " times for " + std::to_string(modelPresses) +
                   " left presses inside";
        const std::uint32_t face = push ? pressed_red : black;
        if (at(217, 137) != face) return "the face at (217, 137) is " + hex(at(217, 137)) + ", expected " + hex(face);
        return cellMismatch(gout, 102, 120, 'G', face);
    }
};

class CheckSubject : public Alone {
    CheckBox box{200, 200, 40, 40};
    bool checked = false;

public:
    CheckSubject() : Alone({200, 200, 40, 40}) {}
    std::string step(const Step& s) override {
        box.handle(s.ev);
        if (s.ev.type == ev_key && (s.ev.keycode == key_enter || s.ev.keycode == key_space)) checked = !checked;
        if (s.ev.type == ev_mouse && s.ev.button == btn_left &&
            strictlyInside({200, 200, 40, 40}, s.ev.pos_x, s.ev.pos_y))
            checked = !checked;
        box.draw();
        if (box.is_checked() != checked) return std::string("is_checked gave ") + (checked ? "false" : "true");
        if (at(204, 204) != (checked ? white : black)) return "the stroke at (204, 204) is " + hex(at(204, 204));
        if (at(220, 203) != black) return "the interior at (220, 203) is " + hex(at(220, 203));
        return {};
    }
};

// The change notice runs once after each step that changed what the widget
// holds and never after one that did not; `notices` counts the runs since
// the last step and starts again from 0.
std::string noticeRuns(int& notices, bool changed, const char* what) {
    const int got = notices, want = changed ? 1 : 0;
    notices = 0;
    if (got == want) return {};
    return "the change notice ran " + (got == 1 ? std::string("once") : std::to_string(got) + " times") +
           " after a step that " + (changed ? "changed " : "left ") + what;
}

class TextSubject : public Alone {
    TextModel model;
    TextBox box;
    int notices = 0;

public:
    TextSubject(Rect r, const std::string& text) : Alone(r), model{r, text}, box(r.x, r.y, r.w, r.h, text) {
        box.setOnChange([this] { ++notices; });
    }
    std::string step(const Step& s) override {
        const std::string before = model.typed;
        box.handle(s.ev);
        model.handle(s.ev);
        box.draw();
        std::string bad = checkTextBox(box, model);
        if (bad.empty()) bad = noticeRuns(notices, model.typed != before, "the text");
        return bad;
    }
};

class NumSubject : public Alone {
    NumModel model;
    NumericUpDown num;
    int notices = 0;

public:
    NumSubject(Rect r, int lo, int hi)
        : Alone({r.x, r.y, r.w + 1, r.h + 1}), model(r, lo, hi), num(r.x, r.y, r.w, r.h, lo, hi) {
        num.setOnChange([this] { ++notices; });
    }
    std::string step(const Step& s) override {
        const int before = model.value;
        num.handle(s.ev);
        model.handle(s.ev);
        num.draw();
        std::string bad = checkNumeric(num, model);
        if (bad.empty()) bad = noticeRuns(notices, model.value != before, "the value");
        return bad;
    }
};

class ListSubject : public Alone {
    kit::capture_stdout out;
    ListModel model;
    ListBox list;
    std::string built;
    int notices = 0;

public:
    // The thumb of a view at the end may reach one row below the widget.
    ListSubject(Rect r, std::vector<std::string> items, unsigned rows)
        : ListSubject(r, std::move(items), rows, {r.x, r.y, r.w, r.h + 1}) {}
    // `area` is where it may paint: texts of several lines go on below the row.
    ListSubject(Rect r, std::vector<std::string> items, unsigned rows, Rect area)
        : Alone(area), model(r, items, rows), list(r.x, r.y, r.w, r.h, items, rows) {
        built = out.take();
        list.setOnChange([this] { ++notices; });
    }
    std::string step(const Step& s) override {
        if (!built.empty()) {
            const std::string want = std::to_string(std::min<std::uint64_t>(model.items.size(), model.rows));
            if (built != want) return "the constructor wrote \"" + built + "\", expected \"" + want + "\"";
            built.clear();
        }
        // Appending, and deleting from a list that has items, change the
        // items; an event changes at most the selection.
        const bool changes = s.kind == Step::add || (s.kind == Step::remove && !model.items.empty());
        const std::uint64_t selected = model.sel;
        if (s.kind == Step::handle) {
            list.handle(s.ev);
            model.handle(s.ev);
        } else if (s.kind == Step::add) {
            list.addElement(s.item);
            model.add(s.item);
        } else {
            list.deleteElement();
            const std::string got = out.take(), want = model.remove();
            if (got != want) return "deleteElement wrote \"" + got + "\", expected \"" + want + "\"";
        }
        list.draw();
        std::string bad = checkList(list, model, true, s.kind != Step::handle);
        if (bad.empty()) bad = noticeRuns(notices, changes || model.sel != selected, "the items and the selection");
        return bad;
    }
};

// The demo form through its own loop pass, against a model of the form: the
// focus rule, the two buttons' actions and the widgets that hold data.
class FormSubject : public Subject {
    kit::capture_stdout out;
    std::vector<Widget*> w;
    NumericUpDown *num1 = nullptr, *num2 = nullptr;
    ListBox *list1 = nullptr, *list2 = nullptr;
    TextBox* textBox = nullptr;
    int focus = -1;

    // The rectangles of the widgets in list order; the labels are 0 x 0.
    const std::vector<Rect> rects = {{20, 10, 0, 0},    {20, 50, 120, 30}, {20, 90, 60, 30},    {20, 130, 60, 30},
                                     {100, 80, 0, 0},   {100, 120, 0, 0},  {300, 10, 200, 210}, {300, 250, 250, 150},
                                     {150, 50, 60, 30}, {20, 250, 0, 0},   {220, 50, 60, 30}};
    int modelFocus = -1;
    TextModel text{{20, 50, 120, 30}, ""};
    NumModel n1{{20, 90, 60, 30}, 5, 100}, n2{{20, 130, 60, 30}, -20, 50};
    ListModel l1{{300, 10, 200, 210},
                 {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday", "January", "February",
                  "March", "April", "May", "June", "July", "August", "September", "October", "November", "December"},
                 7};
    ListModel l2{
        {300, 250, 250, 150}, {"Anastasia", "Eve", "Emily", "Rose", "Natalie", "Emma", "Caroline", "Keira"}, 5};
    bool addPush = false, delPush = false;

public:
    explicit FormSubject(const std::string& dir) {
        clearWindow();
        if (::chdir(dir.c_str()) != 0) std::perror("chdir");
        buildForm(w, num1, num2, list1, list2);
        textBox = dynamic_cast<TextBox*>(w.at(1));
    }

    std::string apply(const Step& s) override {
        const std::string built = out.take();
        if (!built.empty() && built != "75") return "building the form wrote \"" + built + "\", expected \"75\"";
        const event& ev = s.ev;
        loopPass(ev, w, focus, num1, num2, list1, list2);

        std::string want;
        bool changed = false;
        if (ev.type == ev_mouse)
            for (int i = 0; i < static_cast<int>(rects.size()); ++i)
                if (strictlyInside(rects[i], ev.pos_x, ev.pos_y)) modelFocus = i;
        const bool press = ev.type == ev_mouse && ev.button == btn_left && modelFocus >= 0 &&
                           strictlyInside(rects[modelFocus], ev.pos_x, ev.pos_y);
        switch (modelFocus) {
            case 1:
                text.handle(ev);
                break;
            case 2:
                n1.handle(ev);
                break;
            case 3:
                n2.handle(ev);
                break;
            case 6:
                l1.handle(ev);
                break;
            case 7:
                l2.handle(ev);
                break;
            case 8:
                addPush = press;
                if (press) l1.add(text.typed), changed = true;
                break;
            case 10:
                delPush = press;
                if (press) want += l1.remove(), changed = true;
                break;
        }
        const bool f1 = ev.type == ev_key && ev.keycode == key_f1;
        if (f1) want += "file letrehozva!\n";

        if (focus != modelFocus)
            return "the focus went to " + std::to_string(focus) + ", expected " + std::to_string(modelFocus);
        const std::string got = out.take();
        if (got != want) return "the pass wrote \"" + got + "\", expected \"" + want + "\"";
        std::string bad = checkTextBox(*textBox, text);
        if (bad.empty()) bad = checkNumeric(*num1, n1);
        if (bad.empty()) bad = checkNumeric(*num2, n2);
        if (bad.empty()) bad = checkList(*list1, l1, true, changed);
        if (bad.empty()) bad = checkList(*list2, l2, true, false);
        if (bad.empty() && at(207, 77) != (addPush ? pressed_red : black)) bad = "the add button's face is wrong";
        if (bad.empty() && at(277, 77) != (delPush ? pressed_red : black)) bad = "the delete button's face is wrong";
        if (bad.empty() && f1) bad = checkSaved();
        return bad;
    }

private:
    std::string checkSaved() {
        std::string want = std::to_string(n1.value) + "\n" + std::to_string(n2.value) + "\n";
        for (const ListModel* l : {&l1, &l2})
            for (const std::string& item : l->items) want += item + "\n";
        std::ifstream in("widgetItems.txt", std::ios::binary);
        const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (got != want)
            return "widgetItems.txt holds " + std::to_string(got.size()) + " bytes that differ from the form's data";
        return {};
    }
};

std::vector<std::string> lettered(std::size_t n) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(std::string(1, static_cast<char>('A' + i % 58)) + "item" + std::to_string(i));
    return out;
}

std::vector<Rect> rowZones(Rect r, int rows) {
    std::vector<Rect> z = {r};
    for (int i = 0; i < rows; ++i) z.push_back({r.x, r.y + 30 * i, r.w, 30});
    return z;
}

struct Verdict {
    enum Kind { pass, fail, crash };
    Kind kind = pass;
    long long at = -1;  // the failing step, when known
    std::string message;
};

Verdict replayHere(const Fixture& f, const std::vector<Step>& steps) {
    std::unique_ptr<Subject> s = f.make();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::string bad = s->apply(steps[i]);
        if (!bad.empty()) return {Verdict::fail, static_cast<long long>(i), bad};
    }
    return {};
}

// Replays the steps in a child process; a crash, a signal or a sanitizer's
// report ends only the child. The child's report: "pass", or "fail", the
// failing step and the message, each on a line of its own.
Verdict replayInChild(const Fixture& f, const std::vector<Step>& steps, bool quiet) {
    const std::string report = inChild([&] {
        if (quiet) {
#ifdef _WIN32
            std::FILE* null = std::freopen("NUL", "w", stderr);
#else
            std::FILE* null = std::freopen("/dev/null", "w", stderr);
#endif
            (void)null;
        }
        const Verdict v = replayHere(f, steps);
        if (v.kind == Verdict::pass) return std::string("pass\n");
        return "fail\n" + std::to_string(v.at) + "\n" + v.message;
    });
    if (report == "pass\n") return {};
    if (report.rfind("fail\n", 0) == 0) {
        const std::size_t nl = report.find('\n', 5);
        return {Verdict::fail, std::stoll(report.substr(5, nl - 5)), report.substr(nl + 1)};
    }
    return {Verdict::crash, -1, "the run did not finish: " + report + " (a sanitizer's report goes to stderr)"};
}

std::vector<Step> prefix(const std::vector<Step>& steps, std::size_t n) {
    return std::vector<Step>(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(std::min(n, steps.size())));
}

// Drops chunks of steps, halving the chunk, while what is left fails the
// same way; stops after replaying `budget` steps in all.
std::vector<Step> shrink(const Fixture& f, std::vector<Step> failing, Verdict::Kind kind, std::size_t budget) {
    for (std::size_t chunk = failing.size() / 2; chunk >= 1 && budget > 0; chunk /= 2) {
        for (std::size_t i = 0; i + 1 < failing.size() && budget > 0;) {
            std::vector<Step> candidate(failing.begin(), failing.begin() + static_cast<std::ptrdiff_t>(i));
            candidate.insert(candidate.end(),
                             failing.begin() + static_cast<std::ptrdiff_t>(std::min(i + chunk, failing.size() - 1)),
                             failing.end());
            budget -= std::min(budget, candidate.size());
            const Verdict v = replayInChild(f, candidate, true);
            if (v.kind == kind) {
                failing = v.at >= 0 ? prefix(candidate, static_cast<std::size_t>(v.at) + 1) : candidate;
            } else {
                i += chunk;
            }
        }
    }
    return failing;
}

std::size_t totalSteps = 0;

void runStorm(const Fixture& f, unsigned index) {
    const std::uint32_t base = stormSeed(), seed = base ^ (0x9E3779B9u * (index + 1));
    const std::size_t count = stormEvents(f.events);
    const std::vector<Step> steps = makeSteps(f.zones, seed, count, f.listOps ? f.items : noList, f.rareF1);
    std::fprintf(stderr, "storm %s: seed %u (stream %u), %zu steps\n", f.name.c_str(), base, seed, steps.size());
    totalSteps += steps.size();

    const Verdict v = replayInChild(f, steps, false);
    if (v.kind == Verdict::pass) return;

    std::size_t shortest;
    if (v.at >= 0) {
        shortest = static_cast<std::size_t>(v.at) + 1;
    } else {
        std::size_t lo = 0, hi = steps.size();  // prefix lo passes, prefix hi fails
        while (hi - lo > 1) {
            const std::size_t mid = lo + (hi - lo) / 2;
            (replayInChild(f, prefix(steps, mid), true).kind == v.kind ? hi : lo) = mid;
        }
        shortest = hi;
    }
    std::ostringstream os;
    os << "storm " << f.name << " with seed " << base << ": " << v.message << "\n"
       << "shortest failing prefix: " << shortest << " steps; replay with VELORINTH_STORM_SEED=" << base
       << " VELORINTH_STORM_EVENTS=" << shortest << " --gtest_filter=EventStorm." << f.name << "\n";
    std::fprintf(stderr, "%s", os.str().c_str());
    const std::vector<Step> small = shrink(f, prefix(steps, shortest), v.kind, 500000);
    const Verdict last = replayInChild(f, small, true);
    os << "shrunk to " << small.size() << " steps that still fail (" << last.message << "):\n";
    for (std::size_t i = 0; i < small.size() && i < 300; ++i) os << "  " << describe(small[i]) << "\n";
    ADD_FAILURE() << os.str();
}

class EventStorm : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        kit::open_window();
        Glyphs::get();
    }
    static void TearDownTestSuite() { std::fprintf(stderr, "event storms: %zu steps in all\n", totalSteps); }
};

const Rect textRect{50, 50, 300, 30}, narrowRect{400, 300, 40, 30}, numRect{100, 100, 160, 60};
const Rect listRect{40, 20, 200, 300}, oneRowRect{300, 20, 150, 300}, shortRect{300, 400, 150, 31};

std::vector<Rect> numZones(Rect r) {
    return {r, {r.x + r.w - r.h / 2, r.y, r.h / 2, r.h / 2}, {r.x + r.w - r.h / 2, r.y + r.h / 2, r.h / 2, r.h / 2}};
}

std::vector<Rect> formZones() {
    std::vector<Rect> z = {{20, 50, 120, 30}, {150, 50, 60, 30}, {220, 50, 60, 30}};
    for (Rect r : {Rect{20, 90, 60, 30}, Rect{20, 130, 60, 30}})
        for (Rect n : numZones(r)) z.push_back(n);
    for (Rect r : rowZones({300, 10, 200, 210}, 7)) z.push_back(r);
    for (Rect r : rowZones({300, 250, 250, 150}, 5)) z.push_back(r);
    return z;
}

}  // namespace

TEST_F(EventStorm, Label) {
    runStorm({"Label", {{40, 60, 100, 30}}, 60000, 0, [] { return std::make_unique<LabelSubject>(); }}, 0);
}

TEST_F(EventStorm, Button) {
    runStorm({"Button", {{100, 100, 120, 40}}, 130000, 0, [] { return std::make_unique<ButtonSubject>(); }}, 1);
}

TEST_F(EventStorm, CheckBox) {
    runStorm({"CheckBox", {{200, 200, 40, 40}}, 170000, 0, [] { return std::make_unique<CheckSubject>(); }}, 2);
}

TEST_F(EventStorm, TextBox) {
    runStorm({"TextBox", {textRect}, 150000, 0, [] { return std::make_unique<TextSubject>(textRect, "ab"); }}, 3);
}

TEST_F(EventStorm, NarrowTextBox) {
    runStorm({"NarrowTextBox", {narrowRect}, 60000, 0, [] { return std::make_unique<TextSubject>(narrowRect, ""); }},
             4);
}

TEST_F(EventStorm, NumericUpDown) {
    runStorm(
        {"NumericUpDown", numZones(numRect), 120000, 0, [] { return std::make_unique<NumSubject>(numRect, -20, 50); }},
        5);
}

// Bounds at the ends of int: no step may overflow on its way to a bound.
TEST_F(EventStorm, NumericUpDownAtIntEnds) {
    runStorm({"NumericUpDownAtIntEnds", numZones(numRect), 30000, 0,
              [] { return std::make_unique<NumSubject>(numRect, INT_MAX - 40, INT_MAX); }},
             6);
    runStorm({"NumericUpDownAtIntEnds", numZones(numRect), 30000, 0,
              [] { return std::make_unique<NumSubject>(numRect, INT_MIN, INT_MIN + 35); }},
             7);
}

TEST_F(EventStorm, ListBox) {
    runStorm({"ListBox", rowZones(listRect, 7), 110000, 40,
              [] { return std::make_unique<ListSubject>(listRect, lettered(40), 7); }, true},
             8);
}

// One row in view: every deletion while the last item shows pulls the view back.
TEST_F(EventStorm, OneRowListBox) {
    runStorm({"OneRowListBox", rowZones(oneRowRect, 2), 80000, 5,
              [] { return std::make_unique<ListSubject>(oneRowRect, lettered(5), 1); }, true},
             9);
}

// A box 31 pixels tall whose list wanders between about 20 and 40 items:
// the thumb keeps its pixels while a line is a pixel of track or more, and
// moves with the view and stays visible where it is less. Items of several
// lines draw their text on below the box, down to the window's bottom.
TEST_F(EventStorm, ListLongerThanItsBox) {
    runStorm({"ListLongerThanItsBox", rowZones(shortRect, 2), 60000, 36,
              [] {
                  const Rect below{shortRect.x, shortRect.y, shortRect.w, 599 - shortRect.y};
                  return std::make_unique<ListSubject>(shortRect, lettered(36), 1, below);
              },
              true},
             11);
}

TEST_F(EventStorm, Form) {
    TempDir dir;
    const std::string path = dir.path().string();
    runStorm({"Form", formZones(), 70000, 0, [path] { return std::make_unique<FormSubject>(path); }, false, true}, 10);
}

namespace {

// The models against the outcomes their rules give for a few sequences, side
// by side with the real widget: a model that drifted from the rules would let
// the storms pass a widget's fault, or fail a sound widget.
class Oracles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        kit::open_window();
        Glyphs::get();
    }
    void SetUp() override { clearWindow(); }
};

Step handled(const event& ev) { return {Step::handle, ev, {}}; }
Step pressed(int code) { return handled(key(code)); }
Step clicked(int x, int y) { return handled(mouse(x, y, btn_left)); }
std::vector<Step> times(std::size_t n, const Step& s) { return std::vector<Step>(n, s); }
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(Oracles, TheNumericModelGivesTheValuesOfTheBoundsAndTheStrictPageStep) {
    // At (20, 90), 60 x 30: the up button takes 65 < x < 80, 90 < y < 105, the down button 105 < y < 120.
    const Rect r{20, 90, 60, 30};
    const Step up = clicked(72, 97), down = clicked(72, 112);
    const struct {
        const char* name;
        int lo, hi, start;
        std::vector<Step> steps;
        int value;
    } cases[] = {
        {"the up button and Up at the upper bound", 5, 100, 100, {up, pressed(key_up)}, 100},
        {"PgUp whose result would be the bound", 5, 100, 90, {pressed(key_pgup)}, 90},
        {"PgUp to one below the bound", 5, 100, 89, {pressed(key_pgup)}, 99},
        {"PgUp twice from 85", 5, 100, 85, {pressed(key_pgup), pressed(key_pgup)}, 95},
        {"PgDn whose result would be below the bound", 5, 100, 10, {pressed(key_pgdn)}, 10},
        {"PgDn from 20", 5, 100, 20, {pressed(key_pgdn)}, 10},
        {"Down at a negative lower bound", -20, 50, -20, {pressed(key_down)}, -20},
        {"PgDn from -9", -20, 50, -9, {pressed(key_pgdn)}, -19},
        {"PgDn whose result would be the bound", -20, 50, -10, {pressed(key_pgdn)}, -10},
        {"bounds the wrong way round",
         50,
         10,
         50,
         {up, down, pressed(key_up), pressed(key_down), pressed(key_pgup), pressed(key_pgdn)},
         50},
        {"a press on the up button and its release", 5, 100, 5, {up, handled(mouse(72, 97, -btn_left))}, 6},
        {"presses on the buttons' edges and between them",
         5,
         100,
         50,
         {clicked(65, 97), clicked(80, 97), clicked(72, 105), clicked(72, 90), clicked(72, 120)},
         50},
        {"presses just inside the buttons' corners",
         5,
         100,
         50,
         {clicked(66, 91), clicked(79, 104), clicked(79, 119)},
         51},
        {"the wheel, the other buttons, releases and other keys",
         5,
         100,
         50,
         {handled(mouse(72, 97, btn_wheelup)), handled(mouse(72, 112, btn_wheeldown)), handled(mouse(72, 97, 3)),
          handled(mouse(72, 97, 0)), pressed(-key_up), pressed(key_enter), pressed('9')},
         50},
    };
    for (const auto& c : cases) {
        NumModel model(r, c.lo, c.hi);
        NumericUpDown num(r.x, r.y, r.w, r.h, c.lo, c.hi);
        model.value = c.start;
        num.setValue(c.start);
        ASSERT_EQ(num.getValue(), c.start) << c.name;
        for (const Step& s : c.steps) {
            model.handle(s.ev);
            num.handle(s.ev);
        }
        num.draw();
        EXPECT_EQ(model.value, c.value) << c.name << ": the model";
        EXPECT_EQ(num.getValue(), c.value) << c.name << ": the widget";
        EXPECT_EQ(checkNumeric(num, model), "") << c.name;
    }
}

TEST_F(Oracles, TheListModelGivesTheViewSelectionAndOutputOfTheRules) {
    const Rect demo{300, 10, 200, 210}, small{300, 250, 250, 150};
    const std::vector<std::string> daysMonths = {
        "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",  "Sunday",  "January",  "February", "March",
        "April",  "May",     "June",      "July",     "August", "September", "October", "November", "December"};
    const Step down = pressed(key_down), pgdn = pressed(key_pgdn), del{Step::remove, {}, {}};
    const struct {
        const char* name;
        Rect r;
        std::vector<std::string> items;
        unsigned rows;
        std::vector<Step> steps;
        std::uint64_t top, sel;
        std::string written;  // by deleteElement
    } cases[] = {
        {"seven downs: the view follows one line", demo, daysMonths, 7, times(7, down), 1, 7, ""},
        {"twenty page downs stop at the last full view", demo, daysMonths, 7, times(20, pgdn), 12, 0, ""},
        {"page up at the top", demo, daysMonths, 7, {pressed(key_pgup)}, 0, 0, ""},
        {"a click in slot 2 at line 3", demo, daysMonths, 7, times(3, pgdn) + std::vector<Step>{clicked(400, 75)}, 3, 5,
         ""},
        {"clicks on the line between slots and on the left edge", demo, daysMonths, 7,
         times(3, pgdn) + std::vector<Step>{clicked(400, 70), clicked(300, 75)}, 3, 0, ""},
        {"the wheel with the pointer outside", demo, daysMonths, 7, {handled(mouse(10, 10, btn_wheeldown))}, 1, 0, ""},
        {"deleting the last item with the end in view", demo, daysMonths, 7, times(18, down) + std::vector<Step>{del},
         11, 17, "17\n"},
        {"deleting among the last rows of a view short of the end", demo, daysMonths, 7,
         times(14, down) + times(3, pgdn) + std::vector<Step>{del}, 10, 14, "14\n"},
        // The view showed the end and the selection lay above it: it comes
        // back to the last full view, the one place the scroll rule leaves.
        {"deleting above a view at the end", demo, daysMonths, 7, times(12, pgdn) + std::vector<Step>{del}, 11, 0,
         "0\n"},
        {"clicks on slots that show no item",
         small,
         {"a", "b", "c"},
         5,
         {clicked(400, 350), clicked(400, 380)},
         0,
         0,
         ""},
        {"down stops at the last item", small, {"a", "b", "c"}, 5, times(5, down), 0, 2, ""},
        {"deleting item 1 of 3", small, {"a", "b", "c"}, 5, {down, del}, 0, 1, "1\n"},
        {"deleting the only item, then from the empty list", small, {"a"}, 5, {del, del}, 0, 0, "0\n"},
        {"adding to an empty list", small, {}, 5, {{Step::add, {}, "x"}}, 0, 0, ""},
        {"adding to a full view", small, {"a", "b", "c", "d", "e"}, 5, {down, {Step::add, {}, "f"}}, 0, 1, ""},
    };
    for (const auto& c : cases) {
        kit::capture_stdout out;
        ListModel model(c.r, c.items, c.rows);
        ListBox list(c.r.x, c.r.y, c.r.w, c.r.h, c.items, c.rows);
        out.take();
        std::string modelWrote, listWrote;
        for (const Step& s : c.steps) {
            if (s.kind == Step::handle) {
                model.handle(s.ev);
                list.handle(s.ev);
            } else if (s.kind == Step::add) {
                model.add(s.item);
                list.addElement(s.item);
            } else {
                modelWrote += model.remove();
                list.deleteElement();
                listWrote += out.take();
            }
        }
        out.stop();  // the checks below print when they fail
        clearWindow();
        list.draw();
        EXPECT_EQ(model.top, c.top) << c.name << ": the model's view";
        EXPECT_EQ(model.sel, c.sel) << c.name << ": the model's selection";
        EXPECT_EQ(modelWrote, c.written) << c.name << ": what the model says is written";
        EXPECT_EQ(listWrote, c.written) << c.name << ": what the widget wrote";
        EXPECT_EQ(list.getSelectedIndex(), model.items.empty() ? -1 : static_cast<int>(c.sel)) << c.name;
        EXPECT_EQ(checkList(list, model, true, true), "") << c.name;
    }
}

TEST_F(Oracles, TheTextModelKeepsTheWidthLimitAndTheActivation) {
    // 120 wide: the text with its marker and 5 pixels must stay under 120, so 14 characters fit.
    const Rect r{20, 50, 120, 30};
    const Step inside = clicked(60, 65), outside = clicked(300, 300);
    const struct {
        const char* name;
        std::string start;
        std::vector<Step> steps;
        std::string typed;
        bool active;
    } cases[] = {
        {"a press inside, a and b", "", {inside, pressed('a'), pressed('b')}, "ab", true},
        {"backspace past the start",
         "",
         {inside, pressed('a'), pressed(key_backspace), pressed(key_backspace)},
         "",
         true},
        {"the fifteenth character is dropped", "", std::vector<Step>{inside} + times(15, pressed('x')),
         std::string(14, 'x'), true},
        {"backspace still works at the limit", "",
         std::vector<Step>{inside} + times(15, pressed('x')) + std::vector<Step>{pressed(key_backspace)},
         std::string(13, 'x'), true},
        {"a press outside takes the marker away", "ab", {inside, outside}, "ab", false},
        {"keys while inactive", "ab", {pressed('c'), pressed(key_backspace)}, "ab", false},
        {"a second press inside adds no second marker", "", {inside, inside, pressed('q')}, "q", true},
        {"Enter, Tab, Escape and the arrows",
         "",
         {inside, pressed(key_enter), pressed(key_tab), pressed(key_escape), pressed(key_up), pressed(key_left)},
         "",
         true},
        // 16 and 14 bytes, their marker and the 5 pixels make 141 and 125; 13 make 117.
        {"a text too long to begin with takes nothing until it is short enough",
         std::string(16, 'w'),
         {inside, pressed('a'), pressed(key_backspace), pressed(key_backspace), pressed('a'), pressed(key_backspace),
          pressed('b')},
         std::string(13, 'w') + "b",
         true},
    };
    for (const auto& c : cases) {
        TextModel model{r, c.start};
        TextBox box(r.x, r.y, r.w, r.h, c.start);
        for (const Step& s : c.steps) {
            model.handle(s.ev);
            box.handle(s.ev);
        }
        clearWindow();
        box.draw();
        EXPECT_EQ(model.typed, c.typed) << c.name << ": the model";
        EXPECT_EQ(model.active, c.active) << c.name << ": the model";
        EXPECT_EQ(box.getIncludedText(), c.typed) << c.name << ": the widget";
        EXPECT_EQ(checkTextBox(box, model), "") << c.name;
    }
}

}  // namespace
