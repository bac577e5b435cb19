// What the robustness tests expect of the input widgets: small models of
// their documented behaviour, fed the same events, and checks that compare
// what the real widget shows and returns with the model and with the rules
// the widget keeps (the text box's marker, the numeric up-down's bounds, the
// list box's view, scroll position and selection). A check returns an empty
// string when everything holds, else what it found.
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

// A text box: activated by a left press strictly inside, deactivated by one
// outside; while active it takes the bytes 32..255 that fit and backspace;
// while inactive it takes no key.
struct TextModel {
    Rect r;
    std::string typed;
    bool active = false;
    void handle(const genv::event& ev);
};
// `pixels` false checks the public operations only (for a widget the window
// does not show whole).
std::string checkTextBox(TextBox& box, const TextModel& m, bool pixels = true);

// A numeric up-down between lo and hi.
struct NumModel {
    Rect r;
    int lo, hi;
    int value;
    NumModel(Rect g, int minv, int maxv) : r(g), lo(minv), hi(maxv), value(minv) {}
    void handle(const genv::event& ev);
};
std::string checkNumeric(NumericUpDown& num, const NumModel& m, bool pixels = true);

// A list box: items, rows in view, scroll position and selection.
struct ListModel {
    Rect r;
    std::vector<std::string> items;
    std::uint64_t rows;
    std::uint64_t top = 0;
    std::uint64_t sel = 0;
    ListModel(Rect g, std::vector<std::string> c, unsigned rn) : r(g), items(std::move(c)), rows(rn) {}
    void handle(const genv::event& ev);
    void add(const std::string& s);
    // What deleteElement writes to standard output.
    std::string remove();

private:
    void scrollUp();
    void scrollDown();
};

// Reads the list box back: its size (and with everyItem its items), and on
// the window the rows drawn, the red row, the scroll thumb and the first
// glyph of every row.
std::string checkList(ListBox& list, const ListModel& m, bool pixels = true, bool everyItem = false);

}  // namespace rob
