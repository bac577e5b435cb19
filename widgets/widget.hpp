// The common base of every form element: the rectangle it occupies and the
// three operations the event loop drives it through. The loop moves the focus
// to the last widget whose is_selected holds under a mouse event, hands every
// event to the focused widget only and redraws every widget after each event;
// a widget is never told that it gained or lost the focus.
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
};
