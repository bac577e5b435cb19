// A window's widgets and the loop that drives them. Each pass takes one
// event: a mouse event gives the focus to the last widget whose is_selected
// holds under it (a miss keeps the old focus, none at first), the focused
// widget handles the event, every widget draws itself in the order added,
// and the frame is shown. Each change of the focus, however it comes, is told
// to both widgets through focusChanged, before the event is handled. The
// options change that pass; each is off until set:
//   setTabFocus         Tab / Shift+Tab move the focus to the next / previous
//                       widget whose takesFocus holds (labels say no), in the
//                       order added or the one given to setTabOrder; the Tab
//                       press itself reaches no widget
//   setBackground       the window is filled with the colour before drawing
//   setMouseCapture     a widget that got a left press keeps the focus, and
//                       every mouse event, until the left release
//   setTimerToAll       timer events go to every widget, in order, not only to
//                       the focused one
//   setFocusOnClick     only a button press moves the focus (the wheel's
//                       included), never a motion or a release; the press
//                       then goes to the widget it landed on, as before
//   setFocusActivation  the built-in widgets follow the focus: a text box
//                       that gains it becomes active, caret and all, and one
//                       that loses it inactive, so the one caret shown is
//                       where typing goes (from the next change of the
//                       focus on: a box focused already is left as it is);
//                       a left press that hits no widget keeps the focus
//                       and reaches no widget, so the box stays active
//   setFocusMarker      after every widget has drawn, the focused one is
//                       marked with a one-pixel red rectangle one pixel
//                       inside its rectangle, on its face (drawn by the form,
//                       so a program's own widgets get it too; a widget that
//                       does not paint its whole rectangle keeps the old mark
//                       when the focus leaves, unless there is a background)
//   setDrawAlways       every widget draws itself in every pass and every pass
//                       shows a frame, as the loop above says. Off, the form
//                       keeps the last drawing of each widget that tracks its
//                       look (Widget::tracksLook) and whose look key is the
//                       same, and a pass after which the window would show
//                       what it shows (every visible widget such a one, the
//                       same keys in the same order, the same background and
//                       marker, nothing drawn on the window since) shows no
//                       frame: the pixels are the same either way
// The program's own calls: setFocus moves the focus with its notices, stop
// ends run after the pass that is running, run shows the first frame before
// it waits for the first event, and remove takes a widget out.
//
// Disabled and hidden widgets (Widget::setEnabled, setVisible) take part in
// none of it: the search under a mouse event passes over a hidden widget,
// and an event whose last visible widget is a disabled one is a miss, so a
// disabled widget still covers what lies under it; Tab, setFocus and timer
// events for every widget pass over both, and a hidden widget is not drawn,
// also in passOver's own list. A widget that has the focus when it becomes
// either loses it, with the notice, at the form's next step (before and
// after the event of each pass is handled, before and after setFocus moves
// it, and in run); the focus is then none, as at the start, unless the
// notice moves it on.
//
// A notice or an action may call the form back, from any call of the form
// that reaches a widget: remove, disable or hide any widget, the one it was
// sent to included, move the focus, add widgets. A move of the focus tells
// the widget that loses it first, with the focus already on the new one,
// which is told it gained it only if that notice leaves the focus on it
// with the widget enabled and visible: a move whose target that notice
// removes, disables or hides ends with no focus, and one that the notice
// moves on ends where that move put it. So each widget is told in turn that
// it gained and that it lost the focus, and the one told last that it gained
// it has it; and a call that sent notices returns with the focus on an
// enabled, visible widget or none. An owned widget that is removed is
// destroyed when the outermost call into the form returns (remove,
// setFocus, pass, passOver, and run's first frame; each pass of run is a
// call of its own), never while a widget's function that the form called
// still runs.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics.hpp"
#include "widget.hpp"

class Form {
public:
    // Added widgets are drawn in the order added; a later one wins the focus
    // where they overlap. add(Widget&) leaves the widget to its owner, who
    // keeps it alive as long as the form; an owned widget that was removed
    // and is not destroyed yet (removed by a notice, say) is the form's again.
    void add(Widget& w);
    void add(std::unique_ptr<Widget> w);
    // Takes w out of the form: it is no longer drawn, hit or visited by Tab,
    // and its entries in the Tab order go. A focused w loses the focus first,
    // with the notice, and the focus is then none, or where that notice
    // moved it; any other focus stays where it is. A widget the form owns is
    // destroyed at once, or, when remove is called during a pass (from an
    // action, say) or during another call of the form (from a notice), once
    // that call is over, so an action or a notice may remove its own widget.
    // Nothing happens when w is not in the form. Works on the form's own
    // widgets, as setFocus.
    void remove(Widget& w);

    void pass(const genv::event& ev);
    // Draws every widget and shows that first frame, then passes every event
    // until the window is closed or an action calls stop.
    void run();
    // Ends run once the pass that is running is done; the window stays open
    // and run may be called again. Outside run it does nothing.
    void stop();
    Widget* focus() const;  // nullptr while none
    // Gives the focus to w, with the notices, whether or not Tab stops on it.
    // Nothing happens when w already has it, is not in the form, is disabled
    // or hidden, or is being removed (from the notice of its removal), as
    // the notices of a focus first taken from a disabled or hidden widget
    // leave it. A w that its own notice disables or hides loses the focus
    // again before setFocus returns.
    void setFocus(Widget& w);

    void setTabFocus(bool on);
    // The widgets Tab visits, in this order (Shift+Tab in the reverse one);
    // widgets left out, those whose takesFocus says no, and disabled and
    // hidden ones are passed over.
    // Widgets not in the form are ignored. An empty list gives back the order
    // added. From a focused widget that is not in the order, Tab goes to the
    // first and Shift+Tab to the last.
    void setTabOrder(std::vector<Widget*> order);
    void setBackground(int r, int g, int b);
    void setMouseCapture(bool on);
    void setTimerToAll(bool on);
    void setFocusOnClick(bool on);
    void setFocusActivation(bool on);
    void setFocusMarker(bool on);
    void setDrawAlways(bool on);

protected:
    // The pass over a list and a focus index held elsewhere (-1 for none),
    // with this form's options: for a program that keeps its own list.
    // The Tab order is looked up in that list and the notices go to its
    // widgets; setFocus and run work on the form's own widgets only.
    void passOver(const genv::event& ev, const std::vector<Widget*>& list, int& focusIndex);

private:
    // Every call of the form that reaches a widget holds one while it runs.
    class Call;

    // The one way the focus changes: the notices, old widget first, and the
    // new one's only while the focus is still on it.
    void moveFocus(const std::vector<Widget*>& list, int& focusIndex, int to);
    // Takes the focus, with the notice, from a widget that is disabled or
    // hidden, until the notices leave it on a fit one or none; an index past
    // the end of a program's own list is dropped silently.
    void dropUnfitFocus(const std::vector<Widget*>& list, int& focusIndex);
    void tab(const std::vector<Widget*>& list, int& focusIndex, int step);
    // The background, every widget, the marker, and the frame shown.
    void drawFrame(const std::vector<Widget*>& list, int focusIndex);

    std::vector<Widget*> widgets;
    std::vector<std::unique_ptr<Widget>> owned;
    int focused = -1;

    bool tabFocus = false;
    std::vector<Widget*> tabOrder;  // empty: the order added
    bool background = false;
    int backR = 0, backG = 0, backB = 0;
    bool mouseCapture = false;
    bool timerToAll = false;
    bool focusOnClick = false;
    bool focusActivation = false;
    bool focusMarker = false;
    bool drawAlways = false;

    // What the last frame the form showed was drawn from: the look keys of its
    // visible widgets in order, the background and the marked widget. Valid
    // while every one of them tracked its look, and only as long as the
    // window's changes stay at the count the frame left.
    bool shownValid = false;
    unsigned long long shownChanges = 0;
    std::vector<std::uint64_t> shownKeys, frameKeys;
    std::vector<const Widget*> runAt;  // the widgets of a run of frameKeys
    // Widget::looksChanged when the frame shown began, and its list.
    std::uint64_t shownLooks = 0;
    std::vector<Widget*> shownList;
    bool shownBackground = false;
    int shownR = 0, shownG = 0, shownB = 0;
    const Widget* shownMarked = nullptr;
    bool showsSame(const std::vector<Widget*>& list, const Widget* marked) const;

    // The last visible widget of the list whose is_selected holds at (x, y), or -1.
    int under(const std::vector<Widget*>& list, int x, int y);
    struct hitRect {
        int x0, y0, x1, y1;  // strictly inside: x0 < x < x1, y0 < y < y1
        bool ask;            // and then the widget's is_selected decides
    };
    std::vector<hitRect> hitTable;  // for hitList while Widget::looksChanged is hitLooks
    std::vector<Widget*> hitList;
    std::uint64_t hitLooks = 0;

    bool captured = false;  // a left press is held down on the focused widget
    int shiftsDown = 0;     // Shift keys held, for Shift+Tab
    bool running = false;   // inside run
    bool stopping = false;  // stop was called during this run

    // Owned widgets removed during a call wait here until the outermost call
    // is over: the widget whose action or notice removed it may still be
    // running, and the form may still hold it in the middle of a step.
    int depth = 0;  // calls of the form running now
    std::vector<std::unique_ptr<Widget>> leaving;
    const Widget* removing = nullptr;  // whose notice remove is sending
    // The widget a move of the focus goes to, while the notice of the one
    // that lost it runs: it has the focus but has not been told, so a move
    // away from it tells it nothing.
    const Widget* untold = nullptr;
};
