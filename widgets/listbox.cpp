#include "listbox.hpp"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <utility>

using namespace genv;

ListBox::ListBox(int x, int y, int sx, int sy, std::vector<std::string> c, unsigned int rn)
    : Widget(x, y, sx, sy), container(std::move(c)), rowNumber(rn), actualLine(0), selectedItem(0) {
    tracksLookAs(typeid(ListBox));
    liveContainerRefresh();
    std::cout << liveContainer.size();
}

ListBox::ListBox(int x, int y, int sx, int sy, std::vector<std::string> c, unsigned int rn, Quiet)
    : Widget(x, y, sx, sy), container(std::move(c)), rowNumber(rn), actualLine(0), selectedItem(0), printing(false) {
    tracksLookAs(typeid(ListBox));
    liveContainerRefresh();
}

namespace {

// The longest first part of the first line of s that text draws at most room
// pixels wide, cut between characters: between bytes, or between UTF-8
// sequences where a TrueType font takes s as UTF-8.
std::string fitting(const std::string& s, long long room) {
    const std::string line = s.substr(0, s.find('\n'));
    if (gout.twidth(line) <= room) return line;
    const bool utf8 = as_utf8(line) == line;
    std::vector<std::size_t> cuts;  // where a piece may end, 0 first
    for (std::size_t i = 0; i < line.size(); ++i)
        if (!utf8 || (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) cuts.push_back(i);
    // cuts[lo] fits, the whole line does not.
    std::size_t lo = 0, hi = cuts.size();
    while (hi - lo > 1) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (gout.twidth(line.substr(0, cuts[mid])) <= room)
            lo = mid;
        else
            hi = mid;
    }
    return line.substr(0, cuts[lo]);
}

}  // namespace

void ListBox::draw() const {
    const int X = _x, Y = _y, W = _size_x, H = _size_y;
    const std::uint64_t n = container.size();
    const bool track = n > rowNumber;

    gout << move_to(X, Y) << lookColor(255, 255, 255) << box(W, H);
    gout << move_to(X + 1, Y + 1) << lookColor(0, 0, 0) << box(W - 2, H - 2);

    if (clipRows) {
        drawRowsClipped(track);
    } else {
        // Rows are 30 pixels high whatever H is. A row's face starts on the same
        // line as its frame, so the line above it is the widget's frame (row 0) or
        // the two white lines left at the bottom of the row above.
        for (unsigned int i = 0; i < liveContainer.size(); ++i) {
            const unsigned int top = Y + 30 * i;
            gout << move_to(X, top + 1) << lookColor(255, 255, 255) << box(W, 30);
            gout << move_to(X + 1, top + 1)
                 << (actualLine + i == selectedItem ? lookColor(250, 0, 0) : lookColor(0, 0, 0)) << box(W - 2, 28);
            gout << move_to(X + 2, top + 20) << lookColor(255, 255, 255) << text(liveContainer[i]);
        }
    }

    if (track) {
        // Cut, on a list narrower than the track, at the list's left edge.
        const int trackWidth = clipRows ? std::max(0, std::min(W, 10)) : 10;
        if (trackWidth > 0) gout << move_to(X + W - trackWidth, Y) << lookColor(255, 255, 255) << box(trackWidth, H);
        // In 64 bits: H * rowNumber passes 32 bits for lists of millions of
        // items. Both stay within H, since actualLine <= n - rowNumber.
        const std::uint64_t height = static_cast<unsigned int>(H);
        std::uint64_t offset = actualLine * (height / n);
        std::uint64_t length = height * rowNumber / n;
        // A list longer than the track is tall moves the thumb by less than a
        // pixel per line, and a very long one makes it shorter than a pixel:
        // then the thumb keeps a few rows and runs over the track in
        // proportion to the scroll position, from the top to the bottom row.
        if (H > 0 && rowNumber > 0 && height / n == 0) {
            const std::uint64_t least = 3;
            if (length < least) length = std::min<std::uint64_t>(least, height > 1 ? height - 1 : 1);
            const std::uint64_t room = height > length + 1 ? height - length - 1 : 0;
            offset = std::uint64_t{actualLine} * room / (n - rowNumber);
        }
        int left = X + W - 9, width = 8;
        if (clipRows) {
            // The thumb's rows offset + 1 .. offset + length (one row for a
            // length of 0), cut at the interior's last row H - 2, and its
            // columns cut at the interior's first, X + 1.
            if (W < 3 || H < 3 || offset + 1 > static_cast<std::uint64_t>(H - 2)) return;
            const std::uint64_t last =
                std::min<std::uint64_t>(offset + std::max<std::uint64_t>(length, 1), static_cast<std::uint64_t>(H - 2));
            length = last - offset;
            if (left < X + 1) {
                width -= X + 1 - left;
                left = X + 1;
            }
        }
        gout << move_to(left, static_cast<unsigned int>(Y + offset + 1)) << lookColor(0, 0, 0)
             << box(width, static_cast<int>(length));
    }
}

// The rows inside the interior, columns X + 1 .. X + W - 2 and rows
// Y + 1 .. Y + H - 2: the same frame, face and text as unclipped, cut there.
void ListBox::drawRowsClipped(bool track) const {
    const long long X = _x, Y = _y, W = _size_x, H = _size_y;
    if (W < 3 || H < 3) return;
    const long long bottom = Y + H - 2;
    // The text starts at X + 2 and ends before the frame or the track.
    const long long room = (track ? X + W - 10 : X + W - 1) - (X + 2);
    for (unsigned int i = 0; i < liveContainer.size(); ++i) {
        const long long top = Y + 30LL * i;
        if (top + 1 > bottom) break;
        const bool selected = actualLine + i == selectedItem;
        // The frame's two lines under the face, then the face, each cut at the bottom.
        if (top + 29 <= bottom)
            gout << move_to(static_cast<unsigned>(X + 1), static_cast<unsigned>(top + 29)) << lookColor(255, 255, 255)
                 << box(static_cast<int>(W - 2), static_cast<int>(std::min(top + 30, bottom) - top - 28));
        gout << move_to(static_cast<unsigned>(X + 1), static_cast<unsigned>(top + 1))
             << (selected ? lookColor(250, 0, 0) : lookColor(0, 0, 0))
             << box(static_cast<int>(W - 2), static_cast<int>(std::min(top + 28, bottom) - top));
        if (top + 28 > bottom || room < 1) continue;
        const std::string shown = fitting(liveContainer[i], room);
        if (!shown.empty())
            gout << move_to(static_cast<unsigned>(X + 2), static_cast<unsigned>(top + 20)) << lookColor(255, 255, 255)
                 << text(shown);
    }
}

void ListBox::handle(event ev) {
    const std::uint64_t n = container.size();
    const unsigned int before = selectedItem;

    // navigation keys: they take the place of the page and arrow keys below
    const bool navigated = navigationKeys && ev.type == ev_key && navigate(ev.keycode);

    // page keys: one line, not a page
    if (!navigated && ev.type == ev_key && ev.keycode == key_pgup) {
        ScrollUp();
    } else if (!navigated && ev.type == ev_key && ev.keycode == key_pgdn) {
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
    if (!navigated && ev.type == ev_key && ev.keycode == key_up && selectedItem != 0) {
        --selectedItem;
        if (selectedItem < actualLine) ScrollUp();
    } else if (!navigated && ev.type == ev_key && ev.keycode == key_down && selectedItem + std::uint64_t{1} < n) {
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

    if (selectedItem == before) return;
    lookChanged();
    if (onChange) onChange();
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
    if (onChange) onChange();
}

unsigned int ListBox::getContainerSize() const { return static_cast<unsigned int>(container.size()); }

std::string ListBox::getContainerElement(unsigned int index) const { return container.at(index); }

void ListBox::deleteElement() {
    if (container.empty()) return;
    removeAt(selectedItem, true);
}

void ListBox::removeAt(unsigned int index, bool print) {
    container.erase(container.begin() + index);
    const std::uint64_t n = container.size();

    if (index == selectedItem) {
        // The last item went: select the new last one.
        if (selectedItem + std::uint64_t{1} > n && selectedItem != 0) --selectedItem;
        // Keep a view that showed the end full, and follow a selection pushed below it.
        if (n >= rowNumber && selectedItem > n - rowNumber) ScrollUp();
        if (selectedItem >= std::uint64_t{actualLine} + rowNumber) ScrollDown();
    } else if (index < selectedItem) {
        // The selection stays on its item, which moved up by one.
        --selectedItem;
    }
    // A view that showed the end while the selection lay above it now
    // reaches one line past the end: pull it back within the scroll rule.
    while (actualLine != 0 && (n <= rowNumber || std::uint64_t{actualLine} + rowNumber > n)) ScrollUp();

    liveContainerRefresh();
    if (container.empty()) selectedItem = 0;
    if (print && printing) std::cout << selectedItem << std::endl;
    if (onChange) onChange();
}

int ListBox::getSelectedIndex() const { return container.empty() ? -1 : static_cast<int>(selectedItem); }

void ListBox::scrollTo(unsigned int line) {
    if (line == actualLine) return;
    actualLine = line;
    liveContainerRefresh();
}

void ListBox::scrollIntoView(unsigned int index) {
    // The fewest lines: up to the item when it lies above the view, down
    // until it is the bottom row when it lies below.
    if (container.size() > rowNumber) {
        if (index < actualLine)
            scrollTo(index);
        else if (std::uint64_t{index} >= std::uint64_t{actualLine} + rowNumber)
            scrollTo(index - rowNumber + 1);
    }
}

bool ListBox::navigate(int keycode) {
    const std::uint64_t n = container.size();
    const std::uint64_t page = std::max(rowNumber, 1u);
    const std::uint64_t from = selectedItem;
    std::uint64_t to = 0;
    switch (keycode) {
        case key_home:
            to = 0;
            break;
        case key_end:
            to = n == 0 ? 0 : n - 1;
            break;
        case key_pgup:
            to = from > page ? from - page : 0;
            break;
        case key_pgdn:
            to = from + page;
            break;
        case key_up:
            to = from == 0 ? 0 : from - 1;
            break;
        case key_down:
            to = from + 1;
            break;
        default:
            return false;
    }
    // An empty list takes the key and does nothing with it.
    if (n == 0) return true;
    selectedItem = static_cast<unsigned int>(std::min(to, n - 1));
    scrollIntoView(selectedItem);
    return true;
}

void ListBox::setNavigationKeys(bool on) { navigationKeys = on; }

void ListBox::setSelectedIndex(unsigned int index) {
    if (index >= container.size()) return;
    scrollIntoView(index);
    if (index == selectedItem) return;
    selectedItem = index;
    lookChanged();
    if (onChange) onChange();
}

void ListBox::removeElement(unsigned int index) {
    if (index >= container.size()) return;
    removeAt(index, false);
}

void ListBox::clear() {
    if (container.empty()) return;
    container.clear();
    actualLine = 0;
    selectedItem = 0;
    liveContainerRefresh();
    if (onChange) onChange();
}

void ListBox::setItems(std::vector<std::string> items) {
    if (container.empty() && items.empty()) return;
    // The old items go when items does, on return.
    container.swap(items);
    actualLine = 0;
    selectedItem = 0;
    liveContainerRefresh();
    if (onChange) onChange();
}

int ListBox::topItem() const { return static_cast<int>(actualLine); }

void ListBox::setTopItem(int line) {
    const std::uint64_t n = container.size();
    const std::uint64_t last = n > rowNumber ? n - rowNumber : 0;
    scrollTo(static_cast<unsigned int>(std::min<std::uint64_t>(line < 0 ? 0 : static_cast<unsigned int>(line), last)));
}

void ListBox::setClipRows(bool on) {
    clipRows = on;
    lookChanged();
}

void ListBox::setOnChange(std::function<void()> action) { onChange = std::move(action); }

void ListBox::liveContainerRefresh() {
    lookChanged();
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
