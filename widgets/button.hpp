// A framed rectangle with a white caption that runs its action the moment the
// left button goes down inside it; its face is red from that press until the
// next event reaches it, black otherwise. Releases are not paired with presses.
//   left press strictly inside     face turns red, the action runs once
//   Enter, Space (focused)         the same, only after setKeyboardPress(true)
//   any other event                face back to black, nothing runs
//
// After setActOnRelease(true) a press only holds the button and the release
// decides, so a press dragged off is taken back:
//   left press strictly inside     holds it; the face is red while the pointer is on it
//   mouse event while held         face red strictly inside, black off it
//   left release while held        the hold ends; the action runs once if strictly inside
//   Enter / Space press            holds it, face red (only after setKeyboardPress(true))
//   release of that same key       the hold ends, the action runs once
//   anything else                  nothing; a press while held already is ignored
//   losing the focus while held    the hold ends, nothing runs
// With the form's mouse capture or focus on click the release reaches the
// button wherever it lands; without either, a press dragged onto another
// widget gives that widget the focus, and so is taken back there.
// Disabled, the button is drawn with a black face and a grey frame and
// caption; losing the focus because it was disabled or hidden ends a press
// or hold in either mode, without acting.
#pragma once

#include <functional>
#include <string>

#include "widget.hpp"

class Button : public Widget {
    std::string IncludedText;
    std::function<void()> actionToDo;  // may be empty: a press then only shows the red face
    bool push;                         // the red face; by default set by a left press, cleared by any later event
    bool keyboardPress = false;

    // Held while acting on the release: by a left press until the left
    // release, or by the press of Enter or Space (heldKey) until its release;
    // never by both at once. push is then (heldByMouse && pointerOn) || heldKey.
    bool actOnRelease = false;
    bool heldByMouse = false;
    bool pointerOn = false;  // the last mouse event of the hold lay strictly inside
    int heldKey = 0;

    void handleOnRelease(const genv::event& ev);
    class FaceWatch;

public:
    Button(int x, int y, int sx, int sy, std::string inputText, std::function<void()> action);

    void draw() const override;
    void handle(genv::event ev) override;
    // Off by default. With a Form's tab focus, it makes the button usable
    // without a mouse.
    void setKeyboardPress(bool on);
    // Off by default: act on the release inside the button, as desktop
    // buttons do, and on the release of Enter or Space. Either call drops a
    // hold in progress without acting.
    void setActOnRelease(bool on);
    // While acting on the release, a hold ends without acting when the focus
    // leaves: the rest of its press or key then goes to another widget. A
    // disabled or hidden button's press ends with the focus in either mode.
    void focusChanged(bool gained) override;
};
