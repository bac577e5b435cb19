#include "numericupdown.hpp"

#include <cstdint>
#include <locale>
#include <sstream>
#include <string>
#include <utility>

using namespace genv;

NumericUpDown::NumericUpDown(int x, int y, int sx, int sy, int minv, int maxv)
    : Widget(x, y, sx, sy), numericValue(minv), minValue(minv), maxValue(maxv) {
    tracksLookAs(typeid(NumericUpDown));
    setStringValue();
}

void NumericUpDown::draw() const {
    const int X = _x, Y = _y, W = _size_x, H = _size_y;
    const int h = H / 2, q = H / 4;

    gout << move_to(X, Y) << lookColor(255, 255, 255) << box(W, H);
    gout << move_to(X + 1, Y + 1) << color(0, 0, 0) << box(W - 2, H - 2);
    // Drawn before the buttons, which cover whatever part of a long value runs under them.
    gout << move_to(X + 2, Y + 20) << lookColor(255, 255, 255) << text(stringValue);

    // The chevrons end one column right of the squares (and the down tip one
    // row below the widget): line_to includes its end point, box stops short.
    gout << move_to(X + W - h, Y) << lookColor(255, 255, 255) << box(h, h);
    gout << move_to(X + W - h + 1, Y + 1) << color(0, 0, 0) << box(h - 2, h - 2);
    gout << move_to(X + W - h, Y + h) << lookColor(250, 250, 250) << line_to(X + W - q, Y);
    gout << line_to(X + W, Y + h);

    gout << move_to(X + W - h, Y + h) << lookColor(255, 255, 255) << box(h, h);
    gout << move_to(X + W - h + 1, Y + h + 1) << color(0, 0, 0) << box(h - 2, h - 2);
    gout << move_to(X + W - h, Y + h) << lookColor(250, 250, 250) << line_to(X + W - q, Y + H);
    gout << line_to(X + W, Y + h);
}

void NumericUpDown::handle(event ev) {
    const int before = numericValue;

    // mouse on the buttons; like the arrow keys, a single step is taken only
    // while the value lies strictly on the near side of the bound, so it cannot overflow
    if (ev.type == ev_mouse && onUp(ev.pos_x, ev.pos_y) && ev.button == btn_left && numericValue < maxValue) {
        incValue(1);
    } else if (ev.type == ev_mouse && onDown(ev.pos_x, ev.pos_y) && ev.button == btn_left && minValue < numericValue) {
        decValue(1);
    }

    // arrow keys
    if (ev.type == ev_key && ev.keycode == key_up && numericValue < maxValue) {
        incValue(1);
    } else if (ev.type == ev_key && ev.keycode == key_down && minValue < numericValue) {
        decValue(1);
    }

    // page keys: strict, so a page step never lands on a bound; tested in 64
    // bits, as value +/- 10 may pass the end of int when a bound lies near it
    if (ev.type == ev_key && ev.keycode == key_pgup && std::int64_t{numericValue} + 10 < maxValue) {
        incValue(10);
    } else if (ev.type == ev_key && ev.keycode == key_pgdn && minValue < std::int64_t{numericValue} - 10) {
        decValue(10);
    }

    // always
    setStringValue();
    if (numericValue == before) return;
    lookChanged();
    if (onChange) onChange();
}

void NumericUpDown::incValue(int i) { numericValue += i; }

void NumericUpDown::decValue(int i) { numericValue -= i; }

void NumericUpDown::setStringValue() {
    // Formatted as a stream formats it in the program's locale; in the
    // classic one (almost always) without building a stream.
    // After a raw step the shown text is the part of the look that changes here.
    const std::string before = stringValue;
    if (std::locale() == std::locale::classic()) {
        stringValue = std::to_string(numericValue);
        if (stringValue != before) lookChanged();
        return;
    }
    std::stringstream SS;
    SS << numericValue;
    SS >> stringValue;
    if (stringValue != before) lookChanged();
}

int NumericUpDown::getValue() const { return numericValue; }

void NumericUpDown::setValue(int value) {
    // The lower bound last, so that it wins when the bounds are crossed.
    if (value > maxValue) value = maxValue;
    if (value < minValue) value = minValue;
    if (value == numericValue) return;
    numericValue = value;
    setStringValue();
    lookChanged();
    if (onChange) onChange();
}

int NumericUpDown::getMinValue() const { return minValue; }

int NumericUpDown::getMaxValue() const { return maxValue; }

void NumericUpDown::setOnChange(std::function<void()> action) { onChange = std::move(action); }

bool NumericUpDown::onUp(int pos_x, int pos_y) {
    return _x + _size_x - _size_y / 2 < pos_x && pos_x < _x + _size_x && _y < pos_y && pos_y < _y + _size_y / 2;
}

bool NumericUpDown::onDown(int pos_x, int pos_y) {
    return _x + _size_x - _size_y / 2 < pos_x && pos_x < _x + _size_x && _y + _size_y / 2 < pos_y &&
           pos_y < _y + _size_y;
}
