#include "checkbox.hpp"

#include <utility>

using namespace genv;

CheckBox::CheckBox(int x, int y, int sx, int sy) : Widget(x, y, sx, sy), _checked(false) {
    tracksLookAs(typeid(CheckBox));
}

void CheckBox::draw() const {
    gout << move_to(_x, _y) << lookColor(255, 255, 255) << box(_size_x, _size_y);
    gout << move_to(_x + 2, _y + 2) << color(0, 0, 0) << box(_size_x - 4, _size_y - 4);
    if (!_checked) return;

    // Each diagonal is two strokes one column apart, two pixels clear of the frame.
    gout << lookColor(255, 255, 255);
    gout << move_to(_x + 4, _y + 4) << line(_size_x - 8, _size_y - 8);
    gout << move_to(_x + 5, _y + 4) << line(_size_x - 8, _size_y - 8);
    gout << move_to(_x + _size_x - 4, _y + 4) << line(8 - _size_x, _size_y - 8);
    gout << move_to(_x + _size_x - 5, _y + 4) << line(8 - _size_x, _size_y - 8);
}

void CheckBox::handle(event ev) {
    const bool before = _checked;

    // Enter and Space
    if (ev.type == ev_key && (ev.keycode == key_enter || ev.keycode == key_space)) _checked = !_checked;

    // left press on me
    if (ev.type == ev_mouse && is_selected(ev.pos_x, ev.pos_y) && ev.button == btn_left) _checked = !_checked;

    if (_checked == before) return;
    lookChanged();
    if (onChange) onChange();
}

bool CheckBox::is_checked() const { return _checked; }

void CheckBox::setChecked(bool checked) {
    if (checked == _checked) return;
    _checked = checked;
    lookChanged();
    if (onChange) onChange();
}

void CheckBox::setOnChange(std::function<void()> action) { onChange = std::move(action); }
