// A framed rectangle with a white caption that runs its action the moment the
// left button goes down inside it; its face is red from that press until the
// next event reaches it, black otherwise. Releases are not paired with presses.
//   left press strictly inside     face turns red, the action runs once
//   Enter, Space (focused)         the same, only after setKeyboardPress(true)
//   any other event                face back to black, nothing runs
#pragma once

#include <functional>
#include <string>

#include "widget.hpp"

class Button : public Widget {
    std::string IncludedText;
    std::function<void()> actionToDo;  // may be empty: a press then only shows the red face
    bool push;                         // set by a left press inside, cleared by any later event
    bool keyboardPress = false;

public:
    Button(int x, int y, int sx, int sy, std::string inputText, std::function<void()> action);

    void draw() const override;
    void handle(genv::event ev) override;
    // Off by default. With a Form's tab focus, it makes the button usable
    // without a mouse.
    void setKeyboardPress(bool on);
};
