// A text on the form: white (or the colour given to setColor), no frame and
// no background, drawn over whatever lies beneath it; greyed while disabled. Line feeds start a new line 17 pixels
// lower at the same left column; nothing is wrapped or clipped. Every event is ignored, so a label with a size still
// swallows the keys while it is focused (by the mouse or by Form::setFocus: Tab passes it over, as takesFocus says no).
// With setBackground, draw first fills the area its texts have covered, so a
// text changed with setText does not show over the old one.
#pragma once

#include <string>

#include "widget.hpp"

class Label : public Widget {
    std::string IncludedText;
    int textR = 255, textG = 255, textB = 255;
    bool hasBackground;
    int backR, backG, backB;
    // The area from (_x, _y) that a background fill covers: it only grows, to
    // the widest and tallest text drawn so far, so that a shorter new text
    // also hides the ends of a longer old one.
    mutable int backWidth, backHeight;

public:
    Label(int x, int y, int sx, int sy, std::string inputText);

    void draw() const override;
    void handle(genv::event ev) override;
    // False: Tab never stops on a label, nor on a class derived from it that
    // does not say otherwise.
    bool takesFocus() const override;

    void setText(std::string text);
    std::string getText() const;
    // Off until called: the documented look draws no background.
    void setBackground(int r, int g, int b);
    // The text's colour, white until called; the components are taken as
    // the color command takes them.
    void setColor(int r, int g, int b);
};
