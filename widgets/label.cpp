#include "label.hpp"

#include <utility>

using namespace genv;

Label::Label(int x, int y, int sx, int sy, std::string inputText)
    : Widget(x, y, sx, sy), IncludedText(std::move(inputText)) {}

void Label::draw() const { gout << move_to(_x + 2, _y + 20) << color(255, 255, 255) << text(IncludedText); }

void Label::handle(event) {}
