#include "widget.hpp"

Widget::Widget(int x, int y, int sx, int sy) : _x(x), _y(y), _size_x(sx), _size_y(sy) {}

bool Widget::is_selected(int mouse_x, int mouse_y) const {
    return _x < mouse_x && mouse_x < _x + _size_x && _y < mouse_y && mouse_y < _y + _size_y;
}

void Widget::draw() const {}

void Widget::handle(genv::event) {}

void Widget::focusChanged(bool) {}

bool Widget::takesFocus() const { return true; }

void Widget::move(int x, int y) {
    _x = x;
    _y = y;
}

void Widget::resize(int width, int height) {
    _size_x = width;
    _size_y = height;
}

void Widget::setEnabled(bool on) { _enabled = on; }

void Widget::setVisible(bool on) { _visible = on; }

bool Widget::activating = false;

bool Widget::focusActivation() { return activating; }

genv::color Widget::lookColor(int r, int g, int b) const {
    if (_enabled) return genv::color(r, g, b);
    // The canvas takes the low byte of each component; halve that.
    const auto half = [](int c) { return ((c & 0xFF) + 1) / 2; };
    return genv::color(half(r), half(g), half(b));
}
