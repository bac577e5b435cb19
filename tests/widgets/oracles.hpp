// What the robustness tests expect of the input widgets. Each model states
// the widget's rules as they read, fed the same events as the widget: the
// text box's activation and width limit, the numeric up-down's bounds and
// its strict page step, the list box's scroll, view and selection rules and
// the outcome of a deletion. They say what the widget must show and return;
// they do not retrace how the widget computes it. A check compares the real
// widget with its model and reads the rules back from the window; it returns
// an empty string when everything holds, else what it found.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics.hpp"
#include "listbox.hpp"
#include "numericupdown.hpp"
#include "storm.hpp"
#include "textbox.hpp"

namespace rob {

// A text box. A left press strictly inside makes it active, a left press
// outside inactive; no other event changes that. While it is active a
// character 32..255 is appended when the text with its marker, measured in
// the built-in font, plus 5 is narrower than the box, and backspace removes
// the last byte; while it is inactive it takes no key. `typed` is the text
// without the marker, what getIncludedText returns.
struct TextModel {
    Rect r;
    std::string typed;
    bool active = false;
    void handle(const genv::event& ev);
    // The width limit: whether the next character still fits.
    bool roomForOneMore() const;
};
// `pixels` false checks the public operations only (for a widget the window
// does not show whole).
std::string checkTextBox(TextBox& box, const TextModel& m, bool pixels = true);

// A numeric up-down between lo and hi that starts at lo. A left press on the
// up or down button and the Up and Down keys ask for one step, PgUp and PgDn
// for ten; nothing else asks for any. One step is taken when its result lies
// within the bounds (it may reach them), ten only when the result lies
// strictly inside them. So with lo > hi nothing moves the value off lo.
struct NumModel {
    Rect r;
    int lo, hi;
    int value;
    NumModel(Rect g, int minv, int maxv) : r(g), lo(minv), hi(maxv), value(minv) {}
    void handle(const genv::event& ev);
};
// The change the event asks of the value: +1, -1, +10, -10 or 0.
int askedStep(const Rect& r, const genv::event& ev);
std::string checkNumeric(NumericUpDown& num, const NumModel& m, bool pixels = true);

// A list box: its items, the rows in view, the scroll position `top` (the
// item in the top row) and the selection. The rules:
//  - scroll: top never passes the last full view, n - rows while the list is
//    longer than the view, 0 otherwise; page keys and the wheel move it one
//    line within that and leave the selection alone.
//  - selection: one item of a non-empty list is selected (0 when empty). The
//    arrows move it one item, never past either end, and the view follows by
//    one line when it leaves the view; a left press strictly inside a row
//    slot that shows an item selects that item and leaves the view.
//  - view: the rows show the items from top, as many as fit in the rows.
struct ListModel {
    Rect r;
    std::vector<std::string> items;
    std::uint64_t rows;
    std::uint64_t top = 0;
    std::uint64_t sel = 0;
    ListModel(Rect g, std::vector<std::string> c, unsigned rn) : r(g), items(std::move(c)), rows(rn) {}
    void handle(const genv::event& ev);
    // addElement: the item goes to the end; view and selection stay.
    void add(const std::string& s);
    // deleteElement: the selected item goes. The selection keeps its index,
    // now the item that followed, or moves to the new last item when the last
    // one went. The view moves up a line when the selection now lies among the
    // last rows - 1 items of a list at least rows long, down a line when the
    // selection lies below it, and ends within the scroll rule. Returns what
    // deleteElement writes: the new selection and a line end, nothing for an
    // empty list.
    std::string remove();
    // The last full view's top line.
    std::uint64_t lastTop() const { return items.size() > rows ? items.size() - rows : 0; }

    // Where checkList last read the thumb of a list longer than the box is
    // tall, to tell that it moves with the view.
    struct Thumb {
        std::uint64_t n = 0, top = 0;
        long long y = -1;
    } seen;

private:
    void scrollOneLine(bool down);
};

// Reads the list box back: its size (and with everyItem its items), and on
// the window the rows drawn, the red row, the scroll thumb and the first
// glyph of every row.
std::string checkList(ListBox& list, ListModel& m, bool pixels = true, bool everyItem = false);

}  // namespace rob
