// The common base of every form element: the rectangle it occupies and the
// three operations the event loop drives it through. The loop moves the focus
// to the last widget whose is_selected holds under a mouse event, hands every
// event to the focused widget only and redraws every widget after each event.
// A Form tells a widget when it gains or loses the focus (focusChanged) and
// asks it whether Tab stops on it (takesFocus); both have defaults that change
// nothing, so a widget that overrides neither behaves as it always has.
#pragma once

#include "graphics.hpp"

class Widget {
protected:
    // Window pixels, fixed at construction; zero and negative sizes are kept
    // as given and simply never hit.
    int _x;
    int _y;
    int _size_x;
    int _size_y;

public:
    Widget(int x, int y, int sx, int sy);

    // Strictly inside: the left column and top row of the rectangle do not
    // count, nor do the column and row just past it.
    virtual bool is_selected(int mouse_x, int mouse_y) const;
    virtual void draw() const;
    virtual void handle(genv::event ev);
    // After the three operations, so that their order stays; a form may own
    // its widgets through the base.
    virtual ~Widget() = default;

    // Called by a Form once for each change of its focus, however it came
    // (the mouse, Tab, Form::setFocus): false on the widget that lost it,
    // then true on the one that gained it, before the event of that pass is
    // handled. Does nothing here.
    virtual void focusChanged(bool gained);
    // Whether Tab and Shift+Tab stop on the widget. True here; Label says no.
    // The mouse and Form::setFocus give the focus whatever it says.
    virtual bool takesFocus() const;

    // The rectangle, as constructed.
    int x() const { return _x; }
    int y() const { return _y; }
    int width() const { return _size_x; }
    int height() const { return _size_y; }

protected:
    // Inside focusChanged: whether the form that sends the notice asks the
    // built-in widgets to follow the focus (Form::setFocusActivation), so
    // that a text box becomes active with the focus and inactive without it.
    // False at any other time.
    static bool focusActivation();

private:
    friend class Form;
    static bool activating;  // set by the form around the notices it sends
};
