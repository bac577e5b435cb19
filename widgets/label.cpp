#include "label.hpp"

#include <algorithm>
#include <utility>

using namespace genv;

Label::Label(int x, int y, int sx, int sy, std::string inputText)
    : Widget(x, y, sx, sy),
      IncludedText(std::move(inputText)),
      hasBackground(false),
      backR(0),
      backG(0),
      backB(0),
      backWidth(0),
      backHeight(0) {
    tracksLookAs(typeid(Label));
}

void Label::draw() const {
    if (hasBackground) {
        // Laid out as the built-in font lays the text out: the origin 2 pixels
        // right of _x and 20 below _y, each line feed 17 rows further down,
        // the last line reaching cdescent rows from its origin down.
        const int lines = 1 + static_cast<int>(std::count(IncludedText.begin(), IncludedText.end(), '\n'));
        backWidth = std::max({backWidth, _size_x, 2 + gout.twidth(IncludedText) + 2});
        backHeight = std::max({backHeight, _size_y, 20 + 17 * (lines - 1) + gout.cdescent()});
        // A box reaching past the window is not drawn at all: stop it at the edge.
        const int w = std::min(backWidth, gout.width() - _x), h = std::min(backHeight, gout.height() - _y);
        gout << move_to(_x, _y) << color(backR, backG, backB) << box(w, h);
    }
    gout << move_to(_x + 2, _y + 20) << lookColor(textR, textG, textB) << text(IncludedText);
}

void Label::handle(event) {}

bool Label::takesFocus() const { return false; }

void Label::setText(std::string text) {
    if (text == IncludedText) return;
    IncludedText = std::move(text);
    lookChanged();
}

std::string Label::getText() const { return IncludedText; }

void Label::setBackground(int r, int g, int b) {
    hasBackground = true;
    backR = r;
    backG = g;
    backB = b;
    lookChanged();
}

void Label::setColor(int r, int g, int b) {
    textR = r;
    textG = g;
    textB = b;
    lookChanged();
}
