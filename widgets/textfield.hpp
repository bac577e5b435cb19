// An editable one-line text field in the text box's look: white frame,
// black face, white text, and for the caret the stroke of the text box's
// marker "|", on the boundary between two characters. The
// text scrolls sideways so that the caret always shows; only whole
// characters are drawn, inside the face. The selection shows inverted:
// black text on white. Like a text box it is active after a left press
// inside and inactive after one outside; only an active field shows its
// caret and selection and takes keys.
//   left press inside              activates; the caret goes to the nearest
//                                  character boundary, and a drag selects
//                                  from there (Shift+press: from the caret)
//   second press within 500 ms and 4 pixels of the first
//                                  selects the word under it: the run of
//                                  letters, digits and '_', of spaces, or of
//                                  other signs; a third one starts over
//   drag past the left / right end one more character per motion, scrolling
//   left press outside             deactivates
//   Left / Right                   one character; with a selection and no
//                                  Shift, to its start / end and no selection
//   Home / End                     to the start / end of the text
//   Shift + any of those           the same, the selection grows or shrinks
//   Backspace / Delete             the selection, else the character before / after the caret
//   codes 32-255 but 127           replace the selection, or go in at the caret
//                                  while the maximum length leaves room
//   Ctrl+A, 1                      selects everything
//   Ctrl+C / Ctrl+X, 3 / 24        copy / cut the selection to the clipboard
//   Ctrl+V, 22                     paste in place of the selection, as much as fits
//   anything else                  ignored, and every key while inactive
//   gaining / losing the focus     activate / deactivate, only on a Form with
//                                  setFocusActivation(true); else nothing
// Shift is held when gin.modifiers() says so at the key or the press: the
// modifiers of the last key event gin handed out, which in a form's pass is
// the key being handled (for a press, the last key before it), whichever
// widget got the Shift key itself. So a field entered with Shift down sees it
// held, and one left before its release sees it let go. An event given to
// handle without gin (built by hand) carries no modifiers of its own: gin's
// state holds for it too, and a Shift key event built by hand holds nothing.
// The time of a press is the event's time field when it has one (ms), else
// the moment the field handles it. A held key repeats only where
// gin.key_repeat is set; a repeat is a press like any other. The change
// notice runs once after each event or call that changed the text; caret and
// selection moves give none.
#pragma once

#include <functional>
#include <string>

#include "widget.hpp"

class TextField : public Widget {
    // The text: bytes from 32 up but 127, never longer than the maximum
    // length while one is set. The caret and the anchor are character
    // boundaries, 0 .. the text's length; the selection lies between them,
    // empty when they are equal. firstShown follows the scroll rule:
    //   the caret shows: firstShown <= caret and the text from firstShown to
    //   the caret fits the room (the face's width less five pixels);
    //   no room is left blank on the right while text is hidden on the left;
    //   otherwise firstShown keeps its value.
    // setState is the only operation that changes the text, the caret and
    // the anchor, and fitScroll the only one that changes firstShown: after
    // each change, and before each use, since a resize or another font on
    // gout changes the room.
    std::string IncludedText;
    int caretPos = 0;
    int anchorPos = 0;
    mutable int firstShown = 0;
    int maxLen = 0;  // 0: no maximum
    bool clickedOn = false;
    bool dragging = false;  // a left press inside, until its release
    std::function<void()> onChange;

    // The last left press inside, for the double click.
    struct Press {
        bool counts = false;  // may start a double click
        int x = 0, y = 0;
        long long when = 0;
        bool fromEvent = false;  // when came from the event's time field
    } lastPress;

    void setState(std::string text, int caret, int anchor);
    void fitScroll() const;
    void moveCaret(int to, bool extend);
    // Replaces the characters from..to-1, or the selection, with text
    // already fit for the field; the caret and anchor go after it. Whether
    // the text changed.
    bool replaceRange(int from, int to, const std::string& with);
    bool replaceSelection(const std::string& with);
    // Shift as gin holds it now (see the top of the file).
    static bool shiftHeld() { return (genv::gin.modifiers() & genv::mod_shift) != 0; }

    void handleMouse(const genv::event& ev);
    bool handleKey(int code);
    void pressInside(const genv::event& ev);
    void selectWordAt(int x);

    // Geometry, in the font set on gout.
    int room() const;
    int width(int from, int to) const;  // of the characters from..to-1
    int lastShown() const;              // the boundary after the last character drawn
    int boundaryX(int pos) const;       // the window column of a shown boundary
    int boundaryAt(int x, bool scrollPast) const;

public:
    TextField(int x, int y, int sx, int sy, std::string inputText);

    void draw() const override;
    void handle(genv::event ev) override;
    // On a form that asks for it (Form::setFocusActivation), the focus gained
    // activates the field, caret and selection as they were, and the focus
    // lost deactivates it. Losing the focus always ends a drag.
    void focusChanged(bool gained) override;

    std::string getText() const { return IncludedText; }
    // Replaces the text by `text` made fit for one line: a line break (CR,
    // LF or CR LF) and a tab become one space, other bytes below 32 and 127
    // are dropped, and the rest is cut at the maximum length. The caret goes
    // to the end, with no selection. A text equal to the one there changes
    // nothing, the caret included. Pasted text is made fit the same way.
    void setText(std::string text);
    // The most characters the text may hold; 0 or less for no maximum (the
    // default). A longer text is cut to it, the caret and selection with it.
    void setMaxLength(int characters);
    int maxLength() const { return maxLen; }
    void setOnChange(std::function<void()> action);

    // The caret and the selection, as character boundaries 0 .. length.
    int caret() const { return caretPos; }
    int selectionStart() const;
    int selectionEnd() const;
    std::string selectedText() const;
    // Selects from anchor to caret (the caret at the second), each kept
    // inside 0 .. length; equal ones just place the caret.
    void select(int anchor, int caret);
    // The index of the first character drawn.
    int firstVisible() const {
        fitScroll();
        return firstShown;
    }
    bool active() const { return clickedOn; }
};
