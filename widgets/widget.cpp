#include "widget.hpp"

#include <atomic>

namespace {
// Every widget's own number, for its look keys.
std::uint64_t nextSerial() {
    static std::atomic<std::uint64_t> serials{1};
    return serials.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

std::uint64_t Widget::_looksChanged = 0;

// A new widget's key is one no list has shown, as a widget built where
// another was destroyed may stand in its place in a list.
Widget::Widget(int x, int y, int sx, int sy) : _x(x), _y(y), _size_x(sx), _size_y(sy), _serial(nextSerial()) {
    ++_looksChanged;
}

Widget::Widget(const Widget& other)
    : _x(other._x),
      _y(other._y),
      _size_x(other._size_x),
      _size_y(other._size_y),
      _enabled(other._enabled),
      _visible(other._visible),
      _serial(nextSerial()),
      _tracks(other._tracks),
      _trackedClass(other._trackedClass) {
    ++_looksChanged;
}

Widget& Widget::operator=(const Widget& other) {
    _x = other._x;
    _y = other._y;
    _size_x = other._size_x;
    _size_y = other._size_y;
    _enabled = other._enabled;
    _visible = other._visible;
    _tracks = other._tracks;
    _trackedClass = other._trackedClass;
    _isTrackedClass = -1;
    lookChanged();
    return *this;
}

bool Widget::ownClassTracked() const {
    // Not in the constructor, where the class is still the base's.
    _isTrackedClass = _trackedClass && typeid(*this) == *_trackedClass ? 1 : 0;
    return _isTrackedClass == 1;
}

bool Widget::is_selected(int mouse_x, int mouse_y) const { return inside(mouse_x, mouse_y); }

void Widget::draw() const {}

void Widget::handle(genv::event) {}

void Widget::focusChanged(bool) {}

bool Widget::takesFocus() const { return true; }

void Widget::move(int x, int y) {
    _x = x;
    _y = y;
    lookChanged();
}

void Widget::resize(int width, int height) {
    _size_x = width;
    _size_y = height;
    lookChanged();
}

void Widget::setEnabled(bool on) {
    _enabled = on;
    lookChanged();
}

void Widget::setVisible(bool on) {
    _visible = on;
    lookChanged();
}

bool Widget::activating = false;

bool Widget::focusActivation() { return activating; }

genv::color Widget::lookColor(int r, int g, int b) const {
    if (_enabled) return genv::color(r, g, b);
    // The canvas takes the low byte of each component; halve that.
    const auto half = [](int c) { return ((c & 0xFF) + 1) / 2; };
    return genv::color(half(r), half(g), half(b));
}
