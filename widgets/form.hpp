// A window's widgets and the loop that drives them. Each pass takes one
// event: a mouse event gives the focus to the last widget whose is_selected
// holds under it (a miss keeps the old focus, none at first), the focused
// widget handles the event, every widget draws itself in the order added,
// and the frame is shown. The options change that pass; each is off until set:
//   setTabFocus      Tab / Shift+Tab move the focus to the next / previous
//                    widget that takes input (labels are passed over); the
//                    Tab press itself reaches no widget
//   setBackground    the window is filled with the colour before drawing
//   setMouseCapture  a widget that got a left press keeps the focus, and
//                    every mouse event, until the left release
//   setTimerToAll    timer events go to every widget, in order, not only to
//                    the focused one
#pragma once

#include <memory>
#include <vector>

#include "graphics.hpp"
#include "widget.hpp"

class Form {
public:
    // Added widgets are drawn in the order added; a later one wins the focus
    // where they overlap. add(Widget&) leaves the widget to its owner, who
    // keeps it alive as long as the form.
    void add(Widget& w);
    void add(std::unique_ptr<Widget> w);

    void pass(const genv::event& ev);
    // Passes every event until the window is closed.
    void run();
    Widget* focus() const;  // nullptr while none

    void setTabFocus(bool on);
    void setBackground(int r, int g, int b);
    void setMouseCapture(bool on);
    void setTimerToAll(bool on);

protected:
    // The pass over a list and a focus index held elsewhere (-1 for none),
    // with this form's options: for a program that keeps its own list.
    void passOver(const genv::event& ev, const std::vector<Widget*>& list, int& focusIndex);

private:
    std::vector<Widget*> widgets;
    std::vector<std::unique_ptr<Widget>> owned;
    int focused = -1;

    bool tabFocus = false;
    bool background = false;
    int backR = 0, backG = 0, backB = 0;
    bool mouseCapture = false;
    bool timerToAll = false;

    bool captured = false;  // a left press is held down on the focused widget
    int shiftsDown = 0;     // Shift keys held, for Shift+Tab
};
