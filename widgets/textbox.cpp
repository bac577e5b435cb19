#include "textbox.hpp"

#include <utility>

using namespace genv;

TextBox::TextBox(int x, int y, int sx, int sy, std::string inputText)
    : Widget(x, y, sx, sy), IncludedText(std::move(inputText)), clickedOn(false) {
    tracksLookAs(typeid(TextBox));
}

void TextBox::draw() const {
    gout << move_to(_x, _y) << lookColor(255, 255, 255) << box(_size_x, _size_y);
    gout << move_to(_x + 1, _y + 1) << color(0, 0, 0) << box(_size_x - 2, _size_y - 2);
    // A disabled box takes no typing, so it shows no caret; it keeps its
    // marker and shows it again once enabled.
    const bool hideMarker = clickedOn && !enabled() && !IncludedText.empty();
    gout << move_to(_x + 2, _y + 20) << lookColor(255, 255, 255)
         << text(hideMarker ? IncludedText.substr(0, IncludedText.size() - 1) : IncludedText);
}

void TextBox::handle(event ev) {
    // mouse: activation and deactivation. The hit test comes before the
    // button in both tests, so a subclass's is_selected hears every mouse event.
    if (ev.type == ev_mouse && is_selected(ev.pos_x, ev.pos_y) && ev.button == btn_left && !clickedOn) {
        activate();
    } else if (ev.type == ev_mouse && !is_selected(ev.pos_x, ev.pos_y) && ev.button == btn_left && clickedOn) {
        deactivate();
    }

    // keys: an inactive box has no marker for the edit below to work around, so it takes none
    if (ev.type != ev_key || !clickedOn) return;
    bool changed = false;
    if (ev.keycode != key_backspace && 32 <= ev.keycode && ev.keycode <= 255) {
        // The marker is measured too: it is drawn, so it has to fit as well.
        if (gout.twidth(IncludedText) + 5 < _size_x) {
            deleteInsert();
            writeChar(ev);
            addInsert();
            changed = true;
        }
    } else if (ev.keycode == key_backspace) {
        // The marker, then the byte before it; on the marker alone the second finds nothing.
        changed = IncludedText.size() > 1;
        deleteInsert();
        deleteInsert();
        addInsert();
    }
    if (!changed) return;
    lookChanged();
    if (onChange) onChange();
}

void TextBox::focusChanged(bool gained) {
    if (!focusActivation()) return;
    if (gained && !clickedOn) activate();
    if (!gained && clickedOn) deactivate();
}

void TextBox::activate() {
    clickedOn = true;
    addInsert();
    lookChanged();
}

void TextBox::deactivate() {
    clickedOn = false;
    deleteInsert();
    lookChanged();
}

void TextBox::deleteInsert() {
    if (!IncludedText.empty()) IncludedText.pop_back();
}

void TextBox::addInsert() { IncludedText.push_back('|'); }

void TextBox::writeChar(event& ev) { IncludedText.push_back(static_cast<char>(ev.keycode & 0xFF)); }

std::string TextBox::getIncludedText() const {
    if (!clickedOn || IncludedText.empty()) return IncludedText;
    return IncludedText.substr(0, IncludedText.size() - 1);
}

void TextBox::setText(std::string text) {
    // Typed one byte at a time into an active box: each byte is measured
    // against the text so far with its marker.
    std::string typed = "|";
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 32) continue;
        if (gout.twidth(typed) + 5 >= _size_x) break;
        typed.back() = c;
        typed.push_back('|');
    }
    if (!clickedOn) typed.pop_back();
    if (typed == IncludedText) return;
    IncludedText = std::move(typed);
    lookChanged();
    if (onChange) onChange();
}

void TextBox::setOnChange(std::function<void()> action) { onChange = std::move(action); }
