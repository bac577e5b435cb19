// Form against notices that call it back. From each call of the form that
// sends a focus notice (setFocus, a click, Tab, remove, a step after a
// widget was disabled or hidden, run), the notice of the widget that loses
// the focus or of the one that gains it removes, disables or hides a widget,
// the notified one included, or moves the focus. Each case checks where the
// focus lands, what each widget was told, that every notice reached a living
// widget, and that an owned widget is destroyed once, after the last notice
// of the call and never while a widget's own function runs.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "form.hpp"
#include "support.hpp"

using namespace support;
using namespace genv;

namespace {

using lines = std::vector<std::string>;

constexpr std::uint32_t paint = 0x604020;  // what a tracer draws; no built-in widget paints it

// The tracers alive now, by address: a notice is checked against it.
std::set<const Widget*>& living() {
    static std::set<const Widget*> alive;
    return alive;
}
int tracerCalls = 0;  // tracer functions running now, nested ones counted

// A 40 x 40 square at (x, 100) that logs its notices ("A+", "A-") and its
// destruction ("~A"). A notice that reaches it once it is gone is logged as
// "A+ dead", a destruction while a tracer's own function runs as
// "~A inside a call", an event handed to it while disabled or hidden as
// "A handled while unfit". A notice changes the tracer's own state after its
// hook, which the sanitizers catch on a tracer the hook destroyed. Each hook
// runs once, on what it is for.
class Tracer : public Widget {
public:
    Tracer(int x, std::string n, lines& log) : Widget(x, 100, 40, 40), name(std::move(n)), log(log) {
        living().insert(this);
    }
    ~Tracer() override {
        living().erase(this);
        log.push_back("~" + name + (tracerCalls > 0 ? " inside a call" : ""));
    }
    void draw() const override { gout << move_to(_x, _y) << color(0x60, 0x40, 0x20) << box(_size_x, _size_y); }
    void handle(event) override {
        const Call call;
        if (!enabled() || !visible()) log.push_back(name + " handled while unfit");
        fire(onHandle);
    }
    void focusChanged(bool gained) override {
        const Call call;
        log.push_back(name + (gained ? "+" : "-") + (living().count(this) ? "" : " dead"));
        fire(gained ? onGain : onLoss);
        ++notices;  // its own state after the hook, as a widget's action would change it
    }

    const std::string name;
    std::function<void()> onGain, onLoss, onHandle;

private:
    struct Call {
        Call() { ++tracerCalls; }
        ~Call() { --tracerCalls; }
    };
    // Taken out of the widget before it runs: it may remove the widget.
    static void fire(std::function<void()>& hook) {
        const std::function<void()> run = std::move(hook);
        hook = nullptr;
        if (run) run();
    }

    lines& log;
    int notices = 0;
};

// Ends the run of its form on a timer event; takes no Tab stop and draws nothing.
class Stopper : public Widget {
public:
    explicit Stopper(Form& f) : Widget(20, 100, 40, 40), form(f) {}
    bool takesFocus() const override { return false; }
    void handle(event ev) override {
        if (ev.type == ev_timer) form.stop();
    }

private:
    Form& form;
};

// The stopper S, then A, C and B, owned by the form, so that B is the last
// entry of its list; the Tab order A, B, C. The focus starts on A, and a move
// from A to B is the move the cases disturb.
struct Rig {
    explicit Rig(lines& log) {
        form.add(s);
        auto add = [&](int x, const char* name) {
            auto t = std::make_unique<Tracer>(x, name, log);
            Tracer* const p = t.get();
            form.add(std::move(t));
            return p;
        };
        a = add(100, "A");
        c = add(200, "C");
        b = add(300, "B");
        form.setTabFocus(true);
        form.setTabOrder({a, b, c});
        form.setFocusActivation(true);  // a left press that misses reaches no widget
        form.setTimerToAll(true);       // the stopper hears the timer whatever has the focus
        form.setFocus(*a);
    }

    Form form;
    Stopper s{form};
    Tracer *a, *b, *c;
};

std::string nameOf(const Widget* w, const Rig& r) {
    if (w == nullptr) return "none";
    for (const Tracer* t : {r.a, r.b, r.c})
        if (w == t) return t->name;
    return w == &r.s ? "S" : "?";
}

std::string joined(const lines& log, std::size_t from) {
    std::string s;
    for (std::size_t i = from; i < log.size(); ++i) s += (s.empty() ? "" : " ") + log[i];
    return s;
}

// ---- what a notice does ------------------------------------------------------

struct Action {
    const char* name;
    void (*run)(Rig&);
};

const Action nothing{"Nothing", [](Rig&) {}};
const Action removeA{"RemoveA", [](Rig& r) { r.form.remove(*r.a); }};
const Action removeB{"RemoveB", [](Rig& r) { r.form.remove(*r.b); }};
const Action removeC{"RemoveC", [](Rig& r) { r.form.remove(*r.c); }};
const Action removeCAddBack{"RemoveCAndAddItBack", [](Rig& r) {
                                r.form.remove(*r.c);
                                r.form.add(*r.c);  // still alive: the form takes it back
                            }};
const Action disableA{"DisableA", [](Rig& r) { r.a->setEnabled(false); }};
const Action disableB{"DisableB", [](Rig& r) { r.b->setEnabled(false); }};
const Action hideA{"HideA", [](Rig& r) { r.a->setVisible(false); }};
const Action hideB{"HideB", [](Rig& r) { r.b->setVisible(false); }};
const Action focusC{"FocusC", [](Rig& r) { r.form.setFocus(*r.c); }};
const Action focusCThenDisableC{"FocusCThenDisableC", [](Rig& r) {
                                    r.form.setFocus(*r.c);
                                    r.c->setEnabled(false);
                                }};
const Action focusA{"FocusA", [](Rig& r) { r.form.setFocus(*r.a); }};
const Action clickOnA{"ClickOnA", [](Rig& r) { r.form.pass(press(110, 110)); }};  // a pass of its own
const Action removeAll{"RemoveAll", [](Rig& r) {
                           for (Tracer* t : {r.a, r.b, r.c}) r.form.remove(*t);
                       }};

// ---- the calls that send the notices -------------------------------------------

// What a call does with the focus on A, as far as the notices go.
enum Column {
    move,           // moves it from A to B
    dropThenMove,   // takes it from A (disabled), then gives it to B
    removeFocused,  // takes it from A as A is removed
    drop,           // takes it from A (disabled or hidden)
    columns
};

struct Entry {
    const char* name;
    Column column;
    std::function<void(Rig&)> call;
};

const Entry entries[] = {
    {"SetFocusB", move, [](Rig& r) { r.form.setFocus(*r.b); }},
    {"ClickOnB", move, [](Rig& r) { r.form.pass(press(310, 110)); }},
    {"TabToB", move, [](Rig& r) { r.form.pass(key(key_tab)); }},
    {"ADisabledThenSetFocusB", dropThenMove,
     [](Rig& r) {
         r.a->setEnabled(false);
         r.form.setFocus(*r.b);
     }},
    {"RemoveA", removeFocused, [](Rig& r) { r.form.remove(*r.a); }},
    {"AHiddenThenAPass", drop,
     [](Rig& r) {
         r.a->setVisible(false);
         r.form.pass(key('k'));
     }},
    {"AsOwnActionDisablesA", drop,
     [](Rig& r) {
         r.a->onHandle = [&r] { r.a->setEnabled(false); };
         r.form.pass(key('k'));
     }},
    {"ADisabledThenRun", drop,
     [](Rig& r) {
         r.a->setEnabled(false);
         kit::clear_events();
         kit::timer_tick(1);  // the one pass, after which the stopper ends the run
         r.form.run();
         kit::clear_events();
     }},
};

// ---- the outcomes --------------------------------------------------------------

enum class Hook { aLosing, bGaining };

struct Outcome {
    const char* log;    // after the setup's "A+"; nullptr where the column sends no such notice
    const char* focus;  // once the call has returned
};

struct Row {
    Hook hook;
    const Action* act;
    Outcome out[columns];  // move, dropThenMove, removeFocused, drop
};

// The rule: a move tells the widget that loses the focus first, with the
// focus already on the new one; that one is told it gained it only if it
// still has it then and is enabled and visible. Each owned widget removed is
// destroyed when the outermost call returns, in the order removed.
const Row rows[] = {
    // A's notice of losing the focus
    {Hook::aLosing, &nothing, {{"A- B+", "B"}, {"A- B+", "B"}, {"A- ~A", "none"}, {"A-", "none"}}},
    {Hook::aLosing, &removeA, {{"A- B+ ~A", "B"}, {"A- B+ ~A", "B"}, {"A- ~A", "none"}, {"A- ~A", "none"}}},
    {Hook::aLosing, &removeB, {{"A- ~B", "none"}, {"A- ~B", "none"}, {"A- ~B ~A", "none"}, {"A- ~B", "none"}}},
    {Hook::aLosing, &removeC, {{"A- B+ ~C", "B"}, {"A- B+ ~C", "B"}, {"A- ~C ~A", "none"}, {"A- ~C", "none"}}},
    {Hook::aLosing, &removeCAddBack, {{"A- B+", "B"}, {"A- B+", "B"}, {"A- ~A", "none"}, {"A-", "none"}}},
    {Hook::aLosing, &disableA, {{"A- B+", "B"}, {"A- B+", "B"}, {"A- ~A", "none"}, {"A-", "none"}}},
    {Hook::aLosing, &disableB, {{"A-", "none"}, {"A-", "none"}, {"A- ~A", "none"}, {"A-", "none"}}},
    {Hook::aLosing, &hideA, {{"A- B+", "B"}, {"A- B+", "B"}, {"A- ~A", "none"}, {"A-", "none"}}},
    {Hook::aLosing, &hideB, {{"A-", "none"}, {"A-", "none"}, {"A- ~A", "none"}, {"A-", "none"}}},
    // the move to C wins; from the drop the call's own move to B follows it
    {Hook::aLosing, &focusC, {{"A- C+", "C"}, {"A- C+ C- B+", "B"}, {"A- C+ ~A", "C"}, {"A- C+", "C"}}},
    // a call that sent notices leaves the focus on a fit widget or none
    {Hook::aLosing,
     &focusCThenDisableC,
     {{"A- C+ C-", "none"}, {"A- C+ C- B+", "B"}, {"A- C+ C- ~A", "none"}, {"A- C+ C-", "none"}}},
    // A takes it back, unless it is disabled, hidden or being removed
    {Hook::aLosing, &focusA, {{"A- A+", "A"}, {"A- B+", "B"}, {"A- ~A", "none"}, {"A-", "none"}}},
    // the same by a click; during its removal A takes it back, and loses it again
    {Hook::aLosing, &clickOnA, {{"A- A+", "A"}, {"A- B+", "B"}, {"A- A+ A- ~A", "none"}, {"A-", "none"}}},
    {Hook::aLosing,
     &removeAll,
     {{"A- ~A ~B ~C", "none"}, {"A- ~A ~B ~C", "none"}, {"A- ~A ~B ~C", "none"}, {"A- ~A ~B ~C", "none"}}},

    // B's notice of gaining the focus
    {Hook::bGaining, &removeA, {{"A- B+ ~A", "B"}, {"A- B+ ~A", "B"}, {}, {}}},
    {Hook::bGaining, &removeB, {{"A- B+ B- ~B", "none"}, {"A- B+ B- ~B", "none"}, {}, {}}},
    {Hook::bGaining, &removeC, {{"A- B+ ~C", "B"}, {"A- B+ ~C", "B"}, {}, {}}},
    {Hook::bGaining, &removeCAddBack, {{"A- B+", "B"}, {"A- B+", "B"}, {}, {}}},
    {Hook::bGaining, &disableA, {{"A- B+", "B"}, {"A- B+", "B"}, {}, {}}},
    {Hook::bGaining, &disableB, {{"A- B+ B-", "none"}, {"A- B+ B-", "none"}, {}, {}}},
    {Hook::bGaining, &hideA, {{"A- B+", "B"}, {"A- B+", "B"}, {}, {}}},
    {Hook::bGaining, &hideB, {{"A- B+ B-", "none"}, {"A- B+ B-", "none"}, {}, {}}},
    {Hook::bGaining, &focusC, {{"A- B+ B- C+", "C"}, {"A- B+ B- C+", "C"}, {}, {}}},
    {Hook::bGaining, &focusCThenDisableC, {{"A- B+ B- C+ C-", "none"}, {"A- B+ B- C+ C-", "none"}, {}, {}}},
    {Hook::bGaining, &focusA, {{"A- B+ B- A+", "A"}, {"A- B+", "B"}, {}, {}}},
    {Hook::bGaining, &clickOnA, {{"A- B+ B- A+", "A"}, {"A- B+", "B"}, {}, {}}},
    {Hook::bGaining, &removeAll, {{"A- B+ B- ~A ~B ~C", "none"}, {"A- B+ B- ~A ~B ~C", "none"}, {}, {}}},
};

struct Case {
    const Entry* entry;
    const Row* row;
};

std::vector<Case> cases() {
    std::vector<Case> all;
    for (const Entry& e : entries)
        for (const Row& r : rows)
            if (r.out[e.column].log) all.push_back({&e, &r});
    return all;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    const Case& c = info.param;
    return std::string(c.entry->name) + (c.row->hook == Hook::aLosing ? "_ALosing_" : "_BGaining_") + c.row->act->name;
}

// Per widget, its notices in the log: "+-+" and so on.
std::map<std::string, std::string> noticesOf(const lines& log) {
    std::map<std::string, std::string> told;
    for (const std::string& l : log)
        if (l.size() == 2 && (l[1] == '+' || l[1] == '-')) told[l.substr(0, 1)] += l[1];
    return told;
}

class Reentrant : public Screen, public ::testing::WithParamInterface<Case> {};

TEST_P(Reentrant, TheFocusLandsWhereTheNoticesLeaveItAndNoWidgetIsUsedOnceGone) {
    const Entry& entry = *GetParam().entry;
    const Row& row = *GetParam().row;
    const Outcome& want = row.out[entry.column];

    lines log;
    auto rig = std::make_unique<Rig>(log);
    Rig& r = *rig;
    ASSERT_EQ(log, lines{"A+"});
    std::function<void()>& hook = row.hook == Hook::aLosing ? r.a->onLoss : r.b->onGain;
    hook = [&r, &row] { row.act->run(r); };

    entry.call(r);
    EXPECT_EQ(joined(log, 1), want.log) << "what was told and destroyed, in order";
    EXPECT_EQ(nameOf(r.form.focus(), r), want.focus);
    if (const Widget* f = r.form.focus()) {
        EXPECT_TRUE(f->enabled() && f->visible()) << "the call ends with the focus on a disabled or hidden widget";
    }

    // Each widget was told in turn that it gained and lost the focus, and the
    // one told last that it gained it is the focused one.
    for (const auto& [name, signs] : noticesOf(log)) {
        for (std::size_t i = 0; i < signs.size(); ++i)
            EXPECT_EQ(signs[i], i % 2 == 0 ? '+' : '-') << name << " was told " << signs;
        EXPECT_EQ(signs.back() == '+', nameOf(r.form.focus(), r) == name) << name << " was told " << signs;
    }

    // The form goes on with what is left: a destroyed widget is neither
    // drawn nor told anything, the rest are drawn.
    const std::size_t before = log.size();
    for (Tracer* t : {r.a, r.b, r.c})
        if (living().count(t)) t->onGain = t->onLoss = t->onHandle = nullptr;
    clear();
    r.form.pass(key(key_tab));
    r.form.pass(press(210, 110));
    r.form.pass(key(key_tab));
    const struct {
        const Tracer* t;
        int x;
    } places[] = {{r.a, 100}, {r.c, 200}, {r.b, 300}};
    for (const auto& p : places) {
        const bool shown = living().count(p.t) && p.t->visible();
        EXPECT_TRUE(area_is(p.x, 100, p.x + 39, 139, shown ? paint : backdrop)) << "at x " << p.x;
    }
    for (std::size_t i = before; i < log.size(); ++i) {
        EXPECT_EQ(log[i].find("dead"), std::string::npos) << log[i];
        EXPECT_EQ(log[i].find("unfit"), std::string::npos) << log[i];
        EXPECT_NE(log[i][0], '~') << "destroyed by a later pass: " << log[i];
    }

    // With the form, each of A, B and C has been destroyed exactly once.
    rig.reset();
    for (const char* name : {"~A", "~B", "~C"}) {
        int times = 0;
        for (const std::string& l : log) times += l == name;
        EXPECT_EQ(times, 1) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCallEveryNotice, Reentrant, ::testing::ValuesIn(cases()), caseName);

// ---- a program's own list --------------------------------------------------------

struct OwnLoop : Form {
    using Form::passOver;
};

class OwnList : public Screen {};

// The program destroys B itself, inside A's notice; the form must not follow it.
TEST_F(OwnList, ChangedByTheLossNoticeItGivesTheFocusToNoWidgetGone) {
    const struct {
        const char* what;
        int focusSet;  // what the notice sets the program's focus index to; -2 leaves it
    } rows[] = {
        {"the notice sets the program's focus to none", -1},
        {"the notice leaves the index, now past the end", -2},
    };
    for (const auto& row : rows) {
        lines log;
        OwnLoop form;
        Tracer a(100, "A", log);
        auto b = std::make_unique<Tracer>(300, "B", log);
        std::vector<Widget*> list{&a, b.get()};
        int focus = 0;
        a.onLoss = [&] {
            list.pop_back();  // B goes from the program's list, and is destroyed
            b.reset();
            if (row.focusSet != -2) focus = row.focusSet;
        };
        form.passOver(press(310, 110), list, focus);
        EXPECT_EQ(log, (lines{"A-", "~B inside a call"})) << row.what << ": B is told nothing";
        EXPECT_EQ(focus, -1) << row.what;
        log.clear();
        form.passOver(press(110, 110), list, focus);
        EXPECT_EQ(log, lines{"A+"}) << row.what << ": the form goes on";
    }
}

// ---- a notice that throws --------------------------------------------------------

class Throwing : public Screen {};

TEST_F(Throwing, AWidgetRemovedByTheNoticeIsDestroyedAsTheCallEnds) {
    const struct {
        const char* what;
        std::function<void(Rig&)> call;
    } calls[] = {
        {"setFocus", [](Rig& r) { r.form.setFocus(*r.b); }},
        {"remove", [](Rig& r) { r.form.remove(*r.a); }},
        {"a pass", [](Rig& r) { r.form.pass(press(310, 110)); }},
    };
    for (const auto& c : calls) {
        lines log;
        Rig r(log);
        r.a->onLoss = [&r] {
            r.form.remove(*r.c);
            throw std::runtime_error("the notice failed");
        };
        EXPECT_THROW(c.call(r), std::runtime_error) << c.what;
        EXPECT_EQ(joined(log, 1), "A- ~C") << c.what << ": C destroyed as the exception left the form";
        EXPECT_EQ(nameOf(r.form.focus(), r), "none") << c.what << ": B was never told it had the focus";
        log.clear();
        r.form.setFocus(*r.a);  // still in the form: its removal did not finish
        EXPECT_EQ(log, lines{"A+"}) << c.what << ": the form goes on";
    }
}

}  // namespace
