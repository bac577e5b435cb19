#include "widget.hpp"

Widget::Widget(int x, int y, int sx, int sy) : _x(x), _y(y), _size_x(sx), _size_y(sy) {}

bool Widget::is_selected(int mouse_x, int mouse_y) const {
    return _x < mouse_x && mouse_x < _x + _size_x && _y < mouse_y && mouse_y < _y + _size_y;
}

void Widget::draw() const {}

void Widget::handle(genv::event) {}

void Widget::focusChanged(bool) {}

bool Widget::takesFocus() const { return true; }

bool Widget::activating = false;

bool Widget::focusActivation() { return activating; }
