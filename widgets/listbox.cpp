#include "listbox.hpp"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <utility>

using namespace genv;

ListBox::ListBox(int x, int y, int sx, int sy, std::vector<std::string> c, unsigned int rn)
    : Widget(x, y, sx, sy), container(std::move(c)), rowNumber(rn), actualLine(0), selectedItem(0) {
    liveContainerRefresh();
    std::cout << liveContainer.size();
}

void ListBox::draw() const {
    const int X = _x, Y = _y, W = _size_x, H = _size_y;

    gout << move_to(X, Y) << color(255, 255, 255) << box(W, H);
    gout << move_to(X + 1, Y + 1) << color(0, 0, 0) << box(W - 2, H - 2);

    // Rows are 30 pixels high whatever H is. A row's face starts on the same
    // line as its frame, so the line above it is the widget's frame (row 0) or
    // the two white lines left at the bottom of the row above.
    for (unsigned int i = 0; i < liveContainer.size(); ++i) {
        const unsigned int top = Y + 30 * i;
        gout << move_to(X, top + 1) << color(255, 255, 255) << box(W, 30);
        gout << move_to(X + 1, top + 1) << (actualLine + i == selectedItem ? color(250, 0, 0) : color(0, 0, 0))
             << box(W - 2, 28);
        gout << move_to(X + 2, top + 20) << color(255, 255, 255) << text(liveContainer[i]);
    }

    const std::uint64_t n = container.size();
    if (n > rowNumber) {
        gout << move_to(X + W - 10, Y) << color(255, 255, 255) << box(10, H);
        // In 64 bits: H * rowNumber passes 32 bits for lists of millions of
        // items. Both stay within H, since actualLine <= n - rowNumber.
        const std::uint64_t height = static_cast<unsigned int>(H);
        const std::uint64_t offset = actualLine * (height / n);
        const std::uint64_t length = height * rowNumber / n;
        gout << move_to(X + W - 9, static_cast<unsigned int>(Y + offset + 1)) << color(0, 0, 0)
             << box(8, static_cast<int>(length));
    }
}

void ListBox::handle(event ev) {
    const std::uint64_t n = container.size();

    // page keys: one line, not a page
    if (ev.type == ev_key && ev.keycode == key_pgup) {
        ScrollUp();
    } else if (ev.type == ev_key && ev.keycode == key_pgdn) {
        ScrollDown();
    }

    // wheel, wherever the pointer is: the focused list box gets every step
    if (ev.type == ev_mouse && ev.button == btn_wheeldown) {
        ScrollDown();
    } else if (ev.type == ev_mouse && ev.button == btn_wheelup) {
        ScrollUp();
    }

    // arrow keys: the view follows by one line only, so a selection far
    // outside it stays outside
    if (ev.type == ev_key && ev.keycode == key_up && selectedItem != 0) {
        --selectedItem;
        if (selectedItem < actualLine) ScrollUp();
    } else if (ev.type == ev_key && ev.keycode == key_down && selectedItem + std::uint64_t{1} < n) {
        ++selectedItem;
        if (selectedItem >= std::uint64_t{actualLine} + rowNumber) ScrollDown();
    }

    // clicks: strictly inside a row slot, whose lines Y + 30k select nothing;
    // the slot is found from the position, so no event walks the rows
    if (ev.type == ev_mouse && ev.button == btn_left && _x < ev.pos_x && ev.pos_x < _x + _size_x) {
        const std::int64_t dy = std::int64_t{ev.pos_y} - _y;
        if (dy > 0 && dy % 30 != 0) {
            const std::uint64_t slot = dy / 30;
            if (slot < rowNumber && actualLine + slot < n) selectedItem = static_cast<unsigned int>(actualLine + slot);
        }
    }
}

std::vector<std::string> ListBox::subVector(int startIndex, int endIndex) {
    return std::vector<std::string>(container.begin() + startIndex, container.begin() + endIndex);
}

void ListBox::ScrollDown() {
    if (std::uint64_t{actualLine} + rowNumber < container.size()) {
        ++actualLine;
        liveContainerRefresh();
    }
}

void ListBox::ScrollUp() {
    if (actualLine != 0) {
        --actualLine;
        liveContainerRefresh();
    }
}

void ListBox::addElement(std::string stringToAdd) {
    container.push_back(std::move(stringToAdd));
    liveContainerRefresh();
}

unsigned int ListBox::getContainerSize() { return static_cast<unsigned int>(container.size()); }

std::string ListBox::getContainerElement(unsigned int index) { return container.at(index); }

void ListBox::deleteElement() {
    if (!container.empty()) {
        container.erase(container.begin() + selectedItem);
        const std::uint64_t n = container.size();

        // The last item went: select the new last one.
        if (selectedItem + std::uint64_t{1} > n && selectedItem != 0) --selectedItem;
        // Keep a view that showed the end full, and follow a selection pushed below it.
        if (n >= rowNumber && selectedItem > n - rowNumber) ScrollUp();
        if (selectedItem >= std::uint64_t{actualLine} + rowNumber) ScrollDown();
        // A view that showed the end while the selection lay above it now
        // reaches one line past the end: pull it back within the scroll rule.
        while (actualLine != 0 && (n <= rowNumber || std::uint64_t{actualLine} + rowNumber > n)) ScrollUp();

        liveContainerRefresh();
        std::cout << selectedItem << std::endl;
    }
    if (container.empty()) selectedItem = 0;
}

void ListBox::liveContainerRefresh() {
    const std::uint64_t n = container.size();
    if (rowNumber < n) {
        // Clamped to the list, so that no scroll position can make the copy read past its end.
        const std::uint64_t end = std::min(std::uint64_t{actualLine} + rowNumber, n);
        const std::uint64_t start = std::min<std::uint64_t>(actualLine, end);
        liveContainer = subVector(static_cast<int>(start), static_cast<int>(end));
    } else {
        liveContainer = container;
    }
}
