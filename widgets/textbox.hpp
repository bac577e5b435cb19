// A one-line entry field: white frame, black face, white text. A left press
// inside makes it active and shows the caret "|" after the text; text is only
// ever added or removed at its end, and it is neither scrolled nor clipped.
//   left press inside / outside    activate / deactivate (the marker comes and goes)
//   codes 32-255 (active)          append the byte while the text still fits the width
//   Backspace (active)             remove the last typed byte
//   anything else                  ignored, and every key while inactive
//   gaining / losing the focus     activate / deactivate, only on a Form with
//                                  setFocusActivation(true); else nothing
// The change notice runs after each change of the typed text, by a key or by
// setText; activation and deactivation change only the marker. Disabled, the
// frame and the text are grey and the marker is not drawn.
#pragma once

#include <functional>
#include <string>

#include "widget.hpp"

class TextBox : public Widget {
    // The text exactly as drawn. The marker rule: while clickedOn is true the
    // last character is the marker "|", while it is false there is none.
    // addInsert and deleteInsert are the only operations that put it on and
    // take it off; handle calls them in pairs, and activate and deactivate
    // with the flag, so the rule holds between events and notices.
    std::string IncludedText;
    bool clickedOn;
    std::function<void()> onChange;

    // The marker put on or taken off with the flag, by a press or by the focus.
    void activate();
    void deactivate();

public:
    TextBox(int x, int y, int sx, int sy, std::string inputText);

    void draw() const override;
    void handle(genv::event ev) override;
    // On a form that asks for it (Form::setFocusActivation), the focus gained
    // activates the box as a left press inside would, and the focus lost
    // deactivates it as a press outside would: the caret shows where typing goes.
    void focusChanged(bool gained) override;
    virtual void deleteInsert();
    virtual void addInsert();
    virtual void writeChar(genv::event& ev);
    // The typed text: without the marker while active, the whole text while inactive.
    virtual std::string getIncludedText() const;

    // Replaces the typed text by what typing `text` into the empty box would
    // leave: bytes below 32 are dropped and the text ends where the width
    // test stops the next byte. An active box keeps its marker.
    void setText(std::string text);
    void setOnChange(std::function<void()> action);
};
