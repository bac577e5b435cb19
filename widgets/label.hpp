// A fixed text on the form: white, no frame and no background, drawn over
// whatever lies beneath it. Line feeds start a new line 17 pixels lower at the
// same left column; nothing is measured, wrapped or clipped. Every event is
// ignored, so a label with a size still swallows the keys while it is focused.
#pragma once

#include <string>

#include "widget.hpp"

class Label : public Widget {
    std::string IncludedText;

public:
    Label(int x, int y, int sx, int sy, std::string inputText);

    void draw() const override;
    void handle(genv::event ev) override;
};
