// ListBox with setNavigationKeys: Home and End select the ends, the page keys
// move the selection by the rows in view, and every key leaves the selection
// in view by the fewest lines; on the list box alone and through a form.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "form.hpp"
#include "listbox.hpp"
#include "support.hpp"

using namespace support;
using namespace genv;

namespace {

// Items "a", "aa", "aaa", ...: a row's drawn length names the item it shows.
std::vector<std::string> counted(int n) {
    std::vector<std::string> items;
    for (int i = 1; i <= n; ++i) items.emplace_back(i, 'a');
    return items;
}

constexpr int X = 300, Y = 10;

struct Seen {
    int selected;  // getSelectedIndex
    int top;       // the item in the top row, read from its text; -1 for an empty view
    int red;       // the row slot on the red face, -1 for none
};

bool operator==(const Seen& a, const Seen& b) { return a.selected == b.selected && a.top == b.top && a.red == b.red; }
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "{selected " << s.selected << ", top item " << s.top << ", red slot " << s.red << "}";
}

// What the window shows of a list box of `rows` rows at (X, Y) just drawn:
// the face read in column X + 1, left of any text.
Seen seen(const ListBox& lb, unsigned rows) {
    Seen s{lb.getSelectedIndex(), inked_cells(X + 2, Y + 20) - 1, -1};
    for (unsigned i = 0; i < rows; ++i)
        if (at(X + 1, Y + 30 * static_cast<int>(i) + 5) == selected_red) s.red = static_cast<int>(i);
    return s;
}

class ListBoxKeysTest : public Screen {
protected:
    static std::unique_ptr<ListBox> make(int items, unsigned rows) {
        kit::capture_stdout quiet;
        return std::make_unique<ListBox>(X, Y, 200, 30 * static_cast<int>(rows), counted(items), rows);
    }
};

const event home = key(key_home), end = key(key_end), pgup = key(key_pgup), pgdn = key(key_pgdn), up = key(key_up),
            down = key(key_down), wheel_down = mouse(10, 10, btn_wheeldown);

std::vector<event> times(int n, event ev) { return std::vector<event>(n, ev); }
std::vector<event> operator+(std::vector<event> a, const std::vector<event>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(ListBoxKeysTest, KeysSelectAndTheViewFollowsByTheFewestLines) {
    const struct {
        const char* name;
        int items;
        unsigned rows;
        std::vector<event> events;
        Seen on;   // with setNavigationKeys(true)
        Seen off;  // the default, for contrast
    } cases[] = {
        // 19 items, 7 in view
        {"End selects the last item, in the bottom row", 19, 7, {end}, {18, 12, 6}, {0, 0, 0}},
        {"Home after End", 19, 7, {end, home}, {0, 0, 0}, {0, 0, 0}},
        {"page down: a page on, the view one line", 19, 7, {pgdn}, {7, 1, 6}, {0, 1, -1}},
        {"two pages down", 19, 7, times(2, pgdn), {14, 8, 6}, {0, 2, -1}},
        {"page down stops at the last item", 19, 7, times(3, pgdn), {18, 12, 6}, {0, 3, -1}},
        {"page down from the third item", 19, 7, times(2, down) + times(1, pgdn), {9, 3, 6}, {2, 1, 1}},
        {"page up from the end: the view follows up", 19, 7, {end, pgup}, {11, 11, 0}, {0, 0, 0}},
        {"page up stops at the first item", 19, 7, times(3, down) + times(1, pgup), {0, 0, 0}, {3, 0, 3}},
        {"page up inside the view", 19, 7, times(10, down) + times(1, pgup), {3, 3, 0}, {10, 3, -1}},
        // A selection scrolled out of view by the wheel comes back into view.
        {"Down below a view scrolled past it", 19, 7, times(5, wheel_down) + times(1, down), {1, 1, 0}, {1, 5, -1}},
        {"Up at the first item", 19, 7, times(5, wheel_down) + times(1, up), {0, 0, 0}, {0, 5, -1}},
        {"Home at the first item", 19, 7, times(5, wheel_down) + times(1, home), {0, 0, 0}, {0, 5, -1}},
        {"End with the view in the middle", 19, 7, times(3, wheel_down) + times(1, end), {18, 12, 6}, {0, 3, -1}},
        {"the wheel still only scrolls", 19, 7, {end, wheel_down, mouse(10, 10, btn_wheelup)}, {18, 11, -1}, {0, 0, 0}},
        {"releases", 19, 7, {key(-key_end), key(-key_pgdn), key(-key_home)}, {0, 0, 0}, {0, 0, 0}},
        // A short list: no scrolling, the keys stop at its ends.
        {"End in a short list", 3, 5, {end}, {2, 0, 2}, {0, 0, 0}},
        {"page down in a short list", 3, 5, {pgdn}, {2, 0, 2}, {0, 0, 0}},
        {"page up in a short list", 3, 5, {end, pgup}, {0, 0, 0}, {0, 0, 0}},
        // A view of one row: a page is one item.
        {"page down with one row", 5, 1, times(2, pgdn), {2, 2, 0}, {0, 2, -1}},
        {"End with one row", 5, 1, {end, pgup}, {3, 3, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        for (bool on : {true, false}) {
            auto lb = make(c.items, c.rows);
            lb->setNavigationKeys(on);
            for (const event& ev : c.events) lb->handle(ev);
            clear();
            lb->draw();
            EXPECT_EQ(seen(*lb, c.rows), on ? c.on : c.off) << c.name << (on ? "" : ", keys off");
        }
    }
}

TEST_F(ListBoxKeysTest, EmptyListsAndListsOfNoRowsTakeTheKeys) {
    auto empty = make(0, 5);
    empty->setNavigationKeys(true);
    int notices = 0;
    empty->setOnChange([&notices] { ++notices; });
    for (const event& ev : {home, end, pgup, pgdn, up, down}) empty->handle(ev);
    EXPECT_EQ(empty->getSelectedIndex(), -1);
    EXPECT_EQ(notices, 0);

    // No rows in view: a page is still one item.
    auto none = make(5, 0);
    none->setNavigationKeys(true);
    none->handle(pgdn);
    EXPECT_EQ(none->getSelectedIndex(), 1);
    none->handle(end);
    none->handle(pgup);
    EXPECT_EQ(none->getSelectedIndex(), 3);
}

TEST_F(ListBoxKeysTest, TheNoticeRunsOnceForEachKeyThatMovesTheSelection) {
    const struct {
        const char* name;
        std::vector<event> events;
        int notices;
    } cases[] = {
        {"Home on the first item", {home}, 0},
        {"End, End", {end, end}, 1},
        {"page up on the first item, scrolled out of view", times(4, wheel_down) + times(1, pgup), 0},
        {"three pages down, the last stopping at the end", times(4, pgdn), 3},
        {"End, Home, page down", {end, home, pgdn}, 3},
    };
    for (const auto& c : cases) {
        auto lb = make(19, 7);
        lb->setNavigationKeys(true);
        int notices = 0;
        lb->setOnChange([&notices] { ++notices; });
        for (const event& ev : c.events) lb->handle(ev);
        EXPECT_EQ(notices, c.notices) << c.name;
    }
}

// Through a form, focused by Tab and driven by the keyboard alone; read from the window.
TEST_F(ListBoxKeysTest, AFormDrivesTheListFromTheKeyboard) {
    const struct {
        std::vector<int> keys;
        Seen on;
        Seen off;
    } cases[] = {
        {{key_end}, {18, 12, 6}, {0, 0, 0}},
        {{key_pgdn, key_pgdn}, {14, 8, 6}, {0, 2, -1}},
        {{key_end, key_pgup, key_home}, {0, 0, 0}, {0, 0, 0}},
        {{key_end, key_up, key_pgup}, {10, 10, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        for (bool on : {true, false}) {
            kit::clear_events();
            auto lb = make(19, 7);
            lb->setNavigationKeys(on);
            Form form;
            form.setTabFocus(true);
            form.add(*lb);
            kit::key(key_tab);
            for (int k : c.keys) kit::key(k);
            kit::run(form);
            ASSERT_EQ(form.focus(), lb.get());
            EXPECT_EQ(seen(*lb, 7), on ? c.on : c.off) << "keys " << c.keys.size() << (on ? "" : ", keys off");
        }
    }
}

}  // namespace
