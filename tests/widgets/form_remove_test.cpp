// Form::remove: the focus kept on its widget or taken with one notice, the
// widget no longer drawn, hit or visited by Tab, its Tab order entries gone,
// and an owned widget destroyed once the pass that removed it is over, also
// when its own action removed it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "button.hpp"
#include "form.hpp"
#include "probe.hpp"
#include "support.hpp"

using namespace support;
using namespace genv;
using probes::lines;
using probes::nameOf;
using probes::Probe;
using probes::probe_paint;

namespace {

// A at (100, 100), B at (200, 100) and C at (300, 100), in that order; X not in the form.
class RemoveTest : public Screen {
protected:
    // Added by reference, so the form does not own them: removing A, B or C never destroys it, and
    // each test can add the same probes to a form of its own.
    void SetUp() override {
        Screen::SetUp();
        for (Probe* p : {&a, &b, &c}) form.add(*p);
    }
    std::string focus() const { return nameOf(form.focus()); }

    // The order of these members matters: the probes hold a reference to the log, so it comes
    // first, and the form comes last so that it is destroyed while the probes in its list still
    // exist.
    lines log;
    Probe a{100, 100, "A", log}, b{200, 100, "B", log}, c{300, 100, "C", log}, x{400, 100, "X", log};
    Form form;
};

// Each row builds a new form over the fixture's probes, focuses one, removes one, then checks the
// log of the removal alone, and after it where a key, a frame and a motion go.
TEST_F(RemoveTest, TheFocusStaysOnItsWidgetOrGoesWithOneNotice) {
    const struct {
        const char* what;
        Probe* focused;  // before the removal; nullptr for none
        Probe* removed;
        lines logged;
        const char* focus;  // after it
    } rows[] = {
        {"a widget before the focused one", &c, &a, {}, "C"},
        {"a widget after the focused one", &a, &c, {}, "A"},
        {"the focused widget: one notice, and no focus", &b, &b, {"B-"}, "none"},
        {"the last widget, focused", &c, &c, {"C-"}, "none"},
        {"with no focus", nullptr, &b, {}, "none"},
        {"a widget not in the form: nothing", &b, &x, {}, "B"},
    };
    for (const auto& r : rows) {
        // A new form for each row, since the removal changes its list; the probes are shared, so
        // the hook set below has to be taken off again at the end of the row.
        Form f;
        for (Probe* p : {&a, &b, &c}) f.add(*p);
        // A notice that asks for the focus back gets nothing.
        r.removed->onFocus = [&](bool gained) {
            if (!gained) f.setFocus(*r.removed);
        };
        if (r.focused) f.setFocus(*r.focused);
        // Drops the gain notice that the setup's setFocus sent, so that the log holds only what
        // the removal causes.
        log.clear();
        f.remove(*r.removed);
        EXPECT_EQ(log, r.logged) << r.what;
        EXPECT_EQ(nameOf(f.focus()), r.focus) << r.what;

        // The keys go where the focus is, and the removed widget is neither
        // hit nor drawn.
        log.clear();
        clear();
        f.pass(key('k'));
        // A key reaches the focused widget alone: in the first row C still has the focus and logs
        // "C key 107", 107 being the code of 'k'. With no focus left, nothing is logged.
        EXPECT_EQ(log, r.focused && r.focused != r.removed ? lines{r.focused->name + " key 107"} : lines{}) << r.what;
        // The squares are 40 pixels wide and the last pixel counts, hence + 39: A covers 100 to
        // 139 both ways.
        EXPECT_TRUE(area_is(r.removed->x(), r.removed->y(), r.removed->x() + 39, r.removed->y() + 39, backdrop))
            << r.what << ": the removed widget is not drawn";
        log.clear();
        // A motion over a widget in the form would give it the focus, so an entry left behind
        // would show here as a changed focus or a notice.
        f.pass(mouse(r.removed->x() + 10, r.removed->y() + 10, 0));
        EXPECT_EQ(nameOf(f.focus()), r.focus) << r.what << ": motion over the removed widget is a miss";
        for (const std::string& l : log) EXPECT_EQ(l.find(r.removed->name), std::string::npos) << r.what << ": " << l;
        // The hook refers to this row's form, which ends here, while the probe lives on into the
        // next row.
        r.removed->onFocus = nullptr;
    }
}

TEST_F(RemoveTest, AWidgetAddedTwiceGoesWhollyWithOneNotice) {
    // SetUp has added A already, so the form now lists it twice, before B and after C.
    form.add(a);
    form.pass(mouse(110, 110, 0));  // the later entry of A wins
    log.clear();
    form.remove(a);
    EXPECT_EQ(log, (lines{"A-"}));
    EXPECT_EQ(focus(), "none");
    clear();
    form.pass(mouse(110, 110, 0));
    EXPECT_EQ(focus(), "none") << "no entry of A is left to hit";
    EXPECT_TRUE(area_is(100, 100, 139, 139, backdrop)) << "no entry of A is left to draw";
    // The log is not cleared since the first removal, so the single "A-" also shows that the
    // motion above told A nothing.
    form.remove(a);
    EXPECT_EQ(log, (lines{"A-"})) << "a second removal does nothing";
}

// Six Tabs go round a cycle of two stops three times and one of three stops twice, so a stray stop
// or a wrong wrap shows in the string. With B removed from A, B, C the visits are A, C, A, C, A,
// C; added back it comes after C.
TEST_F(RemoveTest, ItsTabStopsAndItsEntriesInTheTabOrderGo) {
    // Removed and then added back at the end: an entry kept in the chosen
    // order would bring it back into the cycle.
    const struct {
        const char* what;
        std::vector<Widget*> order;
        bool addBack;
        std::string visits;  // six Tabs from no focus
    } rows[] = {
        {"the order added", {}, false, "ACACAC"},
        {"the order added, B back at the end", {}, true, "ACBACB"},
        {"a chosen order", {&c, &b, &a}, false, "CACACA"},
        {"a chosen order, B back in the form but not in the order", {&c, &b, &a}, true, "CACACA"},
    };
    for (const auto& r : rows) {
        Form f;
        for (Probe* p : {&a, &b, &c}) f.add(*p);
        f.setTabFocus(true);
        // An empty list stands for the order in which the widgets were added.
        f.setTabOrder(r.order);
        f.remove(b);
        if (r.addBack) f.add(b);
        std::string visits;
        for (int i = 0; i < 6; ++i) {
            f.pass(key(key_tab));
            visits += nameOf(f.focus());
        }
        EXPECT_EQ(visits, r.visits) << r.what;
    }
}

// A button that counts its destruction.
struct Doomed : Button {
    // Kept outside the button, so that the count can still be read once the button is gone.
    int& destroyed;
    Doomed(int x, int y, std::function<void()> action, int& d)
        : Button(x, y, 80, 30, "Remove", std::move(action)), destroyed(d) {}
    ~Doomed() override { ++destroyed; }
};

TEST_F(RemoveTest, AButtonsActionRemovesItsOwnButton) {
    const struct {
        const char* what;
        bool owned, onRelease;
    } rows[] = {
        {"owned by the form, acting on the press", true, false},
        {"owned by the form, acting on the release", true, true},
        {"the program's own, acting on the press", false, false},
    };
    for (const auto& r : rows) {
        // The -1 is a count no destructor can give: an action that never ran would leave it, and
        // the check for 0 below would fail.
        int destroyed = 0, runs = 0, destroyedInAction = -1;
        Widget* focusInAction = nullptr;
        Form f;
        Probe stay{100, 200, "S", log};
        f.add(stay);
        // The action has to exist before the button it removes, so it captures this pointer by
        // reference; it is set before the first pass can run the action. For an owned button it
        // must not be followed after that pass.
        Doomed* self = nullptr;
        auto action = [&] {
            ++runs;
            f.remove(*self);
            destroyedInAction = destroyed;
            focusInAction = f.focus();
        };
        std::unique_ptr<Doomed> mine;
        if (r.owned) {
            auto made = std::make_unique<Doomed>(20, 20, action, destroyed);
            self = made.get();
            f.add(std::move(made));
        } else {
            mine = std::make_unique<Doomed>(20, 20, action, destroyed);
            self = mine.get();
            f.add(*mine);
        }
        self->setActOnRelease(r.onRelease);

        f.pass(press(50, 35));
        // Wipes what the press drew: a button that acts on the release is still in the form then
        // and was painted, and only the frame after the removal is to be judged.
        clear();
        if (r.onRelease) f.pass(mouse(50, 35, -btn_left));
        if (!r.onRelease) f.pass(mouse(10, 10, 0));  // a frame after the one of the press
        EXPECT_EQ(runs, 1) << r.what;
        EXPECT_EQ(destroyedInAction, 0) << r.what << ": destroyed during the pass";
        EXPECT_EQ(focusInAction, nullptr) << r.what << ": the focus went with it";
        EXPECT_EQ(destroyed, r.owned ? 1 : 0) << r.what << ": once the pass is over";
        EXPECT_EQ(f.focus(), nullptr) << r.what;
        // The button is 80 x 30 at (20, 20), so it covers x 20 to 99 and y 20 to 49, and the
        // clicks at (50, 35) fall inside it.
        EXPECT_TRUE(area_is(20, 20, 99, 49, backdrop)) << r.what << ": not drawn in that pass's frame";
        EXPECT_TRUE(pixel_is(120, 220, probe_paint)) << r.what << ": the rest is";

        f.pass(press(50, 35));
        f.pass(mouse(50, 35, -btn_left));
        EXPECT_EQ(runs, 1) << r.what << ": a later click finds nothing there";
        EXPECT_EQ(destroyed, r.owned ? 1 : 0) << r.what << ": destroyed once";
    }
}

TEST_F(RemoveTest, AnOwnedWidgetIsDestroyedOnceThePassIsOver) {
    const struct {
        const char* what;
        // Removes the owned widget o from the form f; the count of its
        // destructions right after the call that removed it.
        std::function<int(Form& f, Probe& o, int& destroyed)> run;
        // afterCall is read directly after remove returns, inside the hook where there is one;
        // afterPass once the whole call is over. So 0, 1 means that the widget outlived its own
        // function and went with the end of the pass.
        int afterCall, afterPass;
    } rows[] = {
        {"outside a pass: at once",
         [](Form& f, Probe& o, int& destroyed) {
             // No pass is running, so nothing delays the destruction, and o must not be touched
             // from here on.
             f.remove(o);
             return destroyed;
         },
         1, 1},
        {"from its own handle",
         [](Form& f, Probe& o, int& destroyed) {
             int during = -1;
             o.onHandle = [&](const event&) {
                 f.remove(o);
                 during = destroyed;
             };
             f.setFocus(o);
             f.pass(key('k'));
             return during;
         },
         0, 1},
        {"from its own notice of losing the focus",
         [](Form& f, Probe& o, int& destroyed) {
             int during = -1;
             o.onFocus = [&](bool gained) {
                 // The comma keeps both steps under the if: the gain notice sent by setFocus
                 // neither removes the widget nor reads the count.
                 if (!gained) f.remove(o), during = destroyed;
             };
             f.setFocus(o);
             o.setEnabled(false);
             f.pass(key('k'));  // the focus taken away: the notice removes it
             return during;
         },
         0, 1},
        {"from an action that throws afterwards",
         [](Form& f, Probe& o, int& destroyed) {
             int during = -1;
             o.onHandle = [&](const event&) {
                 f.remove(o);
                 during = destroyed;
                 throw std::runtime_error("the action failed");
             };
             f.setFocus(o);
             // The exception has to come out of the pass, and the removed widget must still be
             // destroyed on the way: the row expects a count of 1 although the pass never ended
             // normally.
             EXPECT_THROW(f.pass(key('k')), std::runtime_error);
             return during;
         },
         0, 1},
    };
    for (const auto& r : rows) {
        int destroyed = 0;
        Form f;
        f.add(a);
        auto made = std::make_unique<Probe>(200, 200, "O", log);
        Probe& o = *made;
        o.destroyed = &destroyed;
        f.add(std::move(made));
        EXPECT_EQ(r.run(f, o, destroyed), r.afterCall) << r.what;
        EXPECT_EQ(destroyed, r.afterPass) << r.what;
        // Another pass with A alone left in the form: it would raise the count if the form still
        // held the removed widget for destruction.
        f.pass(key('k'));
        EXPECT_EQ(destroyed, r.afterPass) << r.what << ": and never again";
    }
}

// Removing an entry during the round shifts the later ones. When B, at index 1, removes A, C moves
// from index 2 to 1, and a plain step on to index 2 would miss it; the rows require that each
// widget still in the form hears the event exactly once.
TEST_F(RemoveTest, TimerEventsForEveryWidgetSkipWhatIsRemovedOnTheWay) {
    const struct {
        const char* what;
        Probe* remover;
        Probe* removed;
        lines logged;
    } rows[] = {
        {"A removes C: C hears nothing", &a, &c, {"A timer", "B timer"}},
        {"C removes A, who has heard it", &c, &a, {"A timer", "B timer", "C timer"}},
        {"A removes itself: the rest hear it once", &a, &a, {"A timer", "B timer", "C timer"}},
        {"B removes A: C still hears it once", &b, &a, {"A timer", "B timer", "C timer"}},
    };
    for (const auto& r : rows) {
        // The probes outlive the row, and a hook left from the one before refers to a form that is
        // gone.
        for (Probe* p : {&a, &b, &c}) p->onHandle = nullptr;
        Form f;
        for (Probe* p : {&a, &b, &c}) f.add(*p);
        // No widget has the focus here, so the events reach the probes only through this setting.
        f.setTimerToAll(true);
        Probe* removed = r.removed;
        r.remover->onHandle = [&f, removed](const event&) { f.remove(*removed); };
        log.clear();
        f.pass(kit::timer_event(7));
        EXPECT_EQ(log, r.logged) << r.what;
        log.clear();
        // The hook is still set, so a remover that is still in the form removes the same widget a
        // second time, which has to do nothing.
        f.pass(kit::timer_event(8));
        lines rest;
        for (Probe* p : {&a, &b, &c})
            if (p != r.removed) rest.push_back(p->name + " timer");
        EXPECT_EQ(log, rest) << r.what << ": the next tick";
    }
}

}  // namespace
