#include "textbox.hpp"

#include <utility>

using namespace genv;

TextBox::TextBox(int x, int y, int sx, int sy, std::string inputText)
    : Widget(x, y, sx, sy), IncludedText(std::move(inputText)), clickedOn(false) {}

void TextBox::draw() const {
    gout << move_to(_x, _y) << color(255, 255, 255) << box(_size_x, _size_y);
    gout << move_to(_x + 1, _y + 1) << color(0, 0, 0) << box(_size_x - 2, _size_y - 2);
    gout << move_to(_x + 2, _y + 20) << color(255, 255, 255) << text(IncludedText);
}

void TextBox::handle(event ev) {
    // mouse: activation and deactivation
    if (ev.type == ev_mouse && ev.button == btn_left) {
        const bool inside = is_selected(ev.pos_x, ev.pos_y);
        if (inside && !clickedOn) {
            clickedOn = true;
            addInsert();
        } else if (!inside && clickedOn) {
            clickedOn = false;
            deleteInsert();
        }
    }

    // keys: an inactive box has no marker for the edit below to work around, so it takes none
    if (ev.type != ev_key || !clickedOn) return;
    if (ev.keycode != key_backspace && 32 <= ev.keycode && ev.keycode <= 255) {
        // The marker is measured too: it is drawn, so it has to fit as well.
        if (gout.twidth(IncludedText) + 5 < _size_x) {
            deleteInsert();
            writeChar(ev);
            addInsert();
        }
    } else if (ev.keycode == key_backspace) {
        // The marker, then the byte before it; on the marker alone the second finds nothing.
        deleteInsert();
        deleteInsert();
        addInsert();
    }
}

void TextBox::deleteInsert() {
    if (!IncludedText.empty()) IncludedText.pop_back();
}

void TextBox::addInsert() { IncludedText.push_back('|'); }

void TextBox::writeChar(event& ev) { IncludedText.push_back(static_cast<char>(ev.keycode & 0xFF)); }

std::string TextBox::getIncludedText() {
    if (!clickedOn || IncludedText.empty()) return IncludedText;
    return IncludedText.substr(0, IncludedText.size() - 1);
}
