// The common base of every form element: the rectangle it occupies and the
// three operations the event loop drives it through. The loop moves the focus
// to the last widget whose is_selected holds under a mouse event, hands every
// event to the focused widget only and redraws every widget after each event.
// A Form tells a widget when it gains or loses the focus (focusChanged) and
// asks it whether Tab stops on it (takesFocus); both have defaults that change
// nothing, so a widget that overrides neither behaves as it always has.
//
// Every widget is enabled and visible until told otherwise, and a Form reads
// both on each pass: a disabled widget takes no events and no focus (a mouse
// event on it is a miss, so it still covers what lies under it) and the
// built-in widgets draw it greyed; a hidden widget is not drawn and is not
// hit, as if it were not there. Neither is a Tab stop, and a widget that
// becomes either loses the focus, with the notice. move and resize change the
// rectangle; the built-in widgets draw from it, so they take the new one in
// the next frame and change nothing else with it.
//
// A widget's look: a Form draws every widget in every frame, except that it
// keeps the last drawing of a widget whose look cannot have changed since,
// and shows no new frame at all when no widget's can have. That holds for a
// widget that tracks its look: one whose draw reads nothing but its own
// state and the window's font, and that calls lookChanged whenever that
// state changes. The built-in widgets do (move, resize, setEnabled and
// setVisible included); a class derived from one of them, or a program's own
// widget, is drawn every pass unless it says so with setTracksLook(true).
#pragma once

#include <cstdint>
#include <typeinfo>

#include "graphics.hpp"

class Widget {
protected:
    // Window pixels, as constructed or as move and resize set them; zero and
    // negative sizes are kept as given and simply never hit.
    int _x;
    int _y;
    int _size_x;
    int _size_y;

public:
    Widget(int x, int y, int sx, int sy);
    // A copy is a widget of its own, with a look key of its own.
    Widget(const Widget& other);
    Widget& operator=(const Widget& other);

    // Strictly inside: the left column and top row of the rectangle do not
    // count, nor do the column and row just past it. The rectangle alone:
    // the form's own search passes over a hidden widget.
    virtual bool is_selected(int mouse_x, int mouse_y) const;
    virtual void draw() const;
    virtual void handle(genv::event ev);
    // After the three operations, so that their order stays; a form may own
    // its widgets through the base.
    virtual ~Widget() = default;

    // Called by a Form once for each change of its focus, however it came
    // (the mouse, Tab, Form::setFocus, the widget disabled, hidden or
    // removed): false on the widget that lost it, then true on the one that
    // gained it, before the event of that pass is handled. Does nothing here.
    virtual void focusChanged(bool gained);
    // Whether Tab and Shift+Tab stop on the widget. True here; Label says no.
    // The mouse and Form::setFocus give the focus whatever it says. A
    // disabled or hidden widget is no Tab stop whatever it says.
    virtual bool takesFocus() const;

    // The rectangle.
    int x() const { return _x; }
    int y() const { return _y; }
    int width() const { return _size_x; }
    int height() const { return _size_y; }
    // The top-left corner and the size, kept as given. The window is not
    // cleared between frames, so the old place keeps its pixels unless the
    // form has a background.
    void move(int x, int y);
    void resize(int width, int height);

    // True until set otherwise. A form takes the focus from a widget that is
    // disabled or hidden at its next step: before and after the event of each
    // pass is handled, and in setFocus and run. So an action that disables or
    // hides its own widget takes the focus away in that same pass.
    void setEnabled(bool on);
    bool enabled() const { return _enabled; }
    // Hiding a widget does not erase what it drew, as with move.
    void setVisible(bool on);
    bool visible() const { return _visible; }

    // Whether the widget tracks its look (see above): true for the built-in
    // widgets' own classes, and for any widget after setTracksLook(true).
    bool tracksLook() const { return _tracks || builtInClass(); }
    // Names the widget's look: it changes with every lookChanged, and no
    // other widget's key is ever the same.
    std::uint64_t lookKey() const { return _serial << 32 | _look; }
    // Counts every change of any widget's look key or of what tracksLook
    // says, from the start of the program: while it stays, no key has changed.
    static std::uint64_t looksChanged() { return _looksChanged; }

protected:
    // Inside focusChanged: whether the form that sends the notice asks the
    // built-in widgets to follow the focus (Form::setFocusActivation), so
    // that a text box becomes active with the focus and inactive without it.
    // False at any other time.
    static bool focusActivation();
    // The colour to paint a part of the look with: (r, g, b) as color takes
    // it while the widget is enabled, greyed while it is disabled, each
    // component halved, rounding up. White becomes (128, 128, 128) and the
    // black face stays black, so a greyed widget keeps its shape, dimmed.
    genv::color lookColor(int r, int g, int b) const;

    // The state draw reads has changed: the next frame draws the widget again.
    void lookChanged() {
        ++_look;
        ++_looksChanged;
    }
    // Says that this widget tracks its look, or no longer does. Off for a
    // program's own widget and for classes derived from the built-in ones.
    void setTracksLook(bool on) {
        _tracks = on;
        ++_looksChanged;
    }
    // For the built-in widgets' constructors: a widget whose class is this
    // one, and no class derived from it, tracks its look.
    void tracksLookAs(const std::type_info& own) {
        _trackedClass = &own;
        _isTrackedClass = -1;
        ++_looksChanged;
    }

private:
    friend class Form;
    static bool activating;  // set by the form around the notices it sends
    static std::uint64_t _looksChanged;
    bool ownClassTracked() const;
    // The widget's class is the built-in one that named itself with
    // tracksLookAs, none derived from it: is_selected is the rectangle's.
    bool builtInClass() const { return _isTrackedClass == 1 || (_isTrackedClass == -1 && ownClassTracked()); }
    bool inside(int mouse_x, int mouse_y) const {
        return _x < mouse_x && mouse_x < _x + _size_x && _y < mouse_y && mouse_y < _y + _size_y;
    }
    bool _enabled = true;
    bool _visible = true;
    std::uint64_t _serial;
    std::uint32_t _look = 0;
    bool _tracks = false;
    const std::type_info* _trackedClass = nullptr;
    mutable signed char _isTrackedClass = -1;  // worked out on first use: -1 not yet
};
