// ListBox: rows, faces and the scroll indicator at exact coordinates; the page
// keys, wheel, arrows and clicks; adding and deleting with the scroll and
// selection rules and the numbers written to standard output; very long lists
// and a list box of no rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "listbox.hpp"
#include "support.hpp"

using namespace support;
using namespace genv;

namespace {

const std::vector<std::string> days_months{
    "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",  "Sunday",  "January",  "February", "March",
    "April",  "May",     "June",      "July",     "August", "September", "October", "November", "December"};

// Items "a", "aa", "aaa", ...: a row's drawn length names the item it shows.
std::vector<std::string> counted(int n) {
    std::vector<std::string> items;
    for (int i = 1; i <= n; ++i) items.emplace_back(i, 'a');
    return items;
}

// Where a list box sits, and what a user sees of it.
struct Place {
    int x, y, w, h;
    unsigned rows;
};
const Place demo{300, 10, 200, 210, 7};

struct Shown {
    std::vector<int> lengths;  // per drawn row, top first: the glyph cells of its text
    int red = -1;              // the row slot on the red face, -1 for none
    int thumb_top = -1;        // the thumb's first and last pixel row, -1 without the indicator
    int thumb_bottom = -1;
};

std::ostream& operator<<(std::ostream& os, const Shown& s) {
    os << "rows {";
    for (int n : s.lengths) os << " " << n;
    return os << " }, red slot " << s.red << ", thumb rows " << s.thumb_top << ".." << s.thumb_bottom;
}

bool operator==(const Shown& a, const Shown& b) {
    return a.lengths == b.lengths && a.red == b.red && a.thumb_top == b.thumb_top && a.thumb_bottom == b.thumb_bottom;
}

class ListBoxTest : public Screen {
protected:
    // Builds a list box, keeping what its constructor writes out of the test's output.
    static std::unique_ptr<ListBox> make(const Place& p, std::vector<std::string> items) {
        kit::capture_stdout quiet;
        return std::make_unique<ListBox>(p.x, p.y, p.w, p.h, std::move(items), p.rows);
    }

    static std::string deleting(ListBox& lb, int times = 1) {
        kit::capture_stdout out;
        for (int i = 0; i < times; ++i) lb.deleteElement();
        return out.stop();
    }

    // Draws the list box on a cleared window and reads it back. A row slot is
    // drawn when the second white line under it (y + 30i + 30) is white; its
    // face colour is read in column x + 1, left of any text.
    static Shown look(const ListBox& lb, const Place& p) {
        clear();
        lb.draw();
        Shown s;
        for (unsigned i = 0; i < p.rows && i < 20; ++i) {
            const int top = p.y + 30 * static_cast<int>(i);
            if (at(p.x + 1, top + 30) != white) break;
            s.lengths.push_back(inked_cells(p.x + 2, top + 20, white, (p.w - 12) / 8));
            if (at(p.x + 1, top + 5) == selected_red) s.red = static_cast<int>(i);
        }
        if (at(p.x + p.w - 10, p.y + 5) == white) {
            // The thumb may end one row below the widget, like the rows.
            for (int y = p.y; y <= p.y + p.h && y < 600; ++y)
                if (at(p.x + p.w - 9, y) == black) {
                    if (s.thumb_top < 0) s.thumb_top = y;
                    s.thumb_bottom = y;
                }
        }
        return s;
    }
};

const event pgup = key(key_pgup), pgdn = key(key_pgdn), up = key(key_up), down = key(key_down);

std::vector<event> times(int n, event ev) { return std::vector<event>(n, ev); }

std::vector<event> operator+(std::vector<event> a, const std::vector<event>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(ListBoxTest, ConstructorWritesTheRowsInView) {
    const struct {
        int items;
        unsigned rows;
        const char* want;
    } cases[] = {{19, 7, "7"}, {8, 5, "5"}, {3, 5, "3"}, {0, 5, "0"}, {5, 5, "5"}, {3, 0, "0"}};
    for (const auto& c : cases) {
        kit::capture_stdout out;
        ListBox lb(300, 10, 200, 210, counted(c.items), c.rows);
        EXPECT_EQ(out.stop(), c.want) << c.items << " items, " << c.rows << " rows";
    }
}

TEST_F(ListBoxTest, DemoListDrawsRowsFacesAndThumbAtTheirPixels) {
    auto lb = make(demo, days_months);
    lb->draw();

    EXPECT_TRUE(area_is(300, 10, 499, 10, white)) << "top frame";
    EXPECT_TRUE(area_is(300, 10, 300, 220, white)) << "left frame and row frames";
    for (int i = 0; i < 7; ++i) {
        const int top = 10 + 30 * i;
        const std::uint32_t face = i == 0 ? selected_red : black;
        EXPECT_TRUE(area_is(301, top + 1, 301, top + 28, face)) << "slot " << i << " face, left of the text";
        EXPECT_TRUE(area_is(400, top + 1, 489, top + 28, face)) << "slot " << i << " face, right of the text";
        EXPECT_TRUE(area_is(300, top + 29, 489, top + 30, white)) << "slot " << i << " bottom lines";
        EXPECT_GE(inked_cells(302, top + 20), 6) << "slot " << i << " text from (302, " << top + 20 << ")";
    }
    EXPECT_TRUE(text_drawn_as(301, 11, 489, 38, 302, 30, "Monday", selected_red)) << "slot 0";
    EXPECT_TRUE(text_drawn_as(301, 41, 489, 68, 302, 60, "Tuesday", black)) << "slot 1";
    lb->draw();

    // The last row's bottom line lies one below the widget, under the track too.
    EXPECT_TRUE(area_is(300, 220, 499, 220, white));
    EXPECT_TRUE(pixel_is(300, 221, backdrop));

    // 19 items in 7 rows: a thumb 210 * 7 / 19 = 77 high, moving 210 / 19 = 11 per line.
    EXPECT_TRUE(area_is(490, 10, 490, 219, white)) << "track, left column";
    EXPECT_TRUE(area_is(499, 10, 499, 219, white)) << "track, right column";
    EXPECT_TRUE(area_is(491, 10, 498, 10, white)) << "track above the thumb";
    EXPECT_TRUE(area_is(491, 11, 498, 87, black)) << "thumb";
    EXPECT_TRUE(area_is(491, 88, 498, 219, white)) << "track below the thumb";
}

TEST_F(ListBoxTest, KeysAndWheelScrollAndMoveTheSelection) {
    const event wheel_down = mouse(10, 10, btn_wheeldown), wheel_up = mouse(10, 10, btn_wheelup);
    const auto thumb_at = [](int line) { return 11 + 11 * line; };
    const struct {
        const char* name;
        std::vector<event> events;
        int line;  // actualLine, read from the thumb
        int red;
    } cases[] = {
        {"start", {}, 0, 0},
        {"seven downs select January in the bottom row", times(7, down), 1, 6},
        {"page down scrolls one line and leaves the selection", {pgdn}, 1, -1},
        {"page down stops at the last full view", times(20, pgdn), 12, -1},
        {"page up at the top does nothing", {pgup}, 0, 0},
        {"page up after page downs", times(3, pgdn) + std::vector<event>{pgup}, 2, -1},
        // The wheel works wherever the pointer is; its releases do nothing.
        {"wheel down outside the box", times(3, wheel_down), 3, -1},
        {"wheel up", times(3, wheel_down) + std::vector<event>{wheel_up}, 2, -1},
        {"wheel releases",
         {mouse(10, 10, -btn_wheeldown), mouse(10, 10, -btn_wheelup), mouse(10, 10, -btn_wheeldown)},
         0,
         0},
        {"up arrow at the first item", {up}, 0, 0},
        {"down arrow stops at the last item", times(25, down), 12, 6},
        {"up arrow scrolls up from the top row", times(18, down) + times(7, up), 11, 0},
        // The view follows by one line only: a selection far outside stays out.
        {"down arrow with the selection above the view", times(5, pgdn) + std::vector<event>{down}, 5, -1},
        {"up arrow with the selection above the view", times(5, pgdn) + std::vector<event>{down, up}, 4, -1},
        {"key releases", {key(-key_pgdn), key(-key_down), key(-key_up)}, 0, 0},
        {"other keys and the timer", {key(key_right), key(key_end), key(key_enter), kit::timer_event(100)}, 0, 0},
    };
    for (const auto& c : cases) {
        auto lb = make(demo, days_months);
        for (const auto& ev : c.events) lb->handle(ev);
        const Shown s = look(*lb, demo);
        EXPECT_EQ(s.thumb_top, thumb_at(c.line)) << c.name << ": thumb top for line " << c.line;
        EXPECT_EQ(s.thumb_bottom, thumb_at(c.line) + 76) << c.name;
        EXPECT_EQ(s.red, c.red) << c.name << ": red slot";
    }
}

// A scroll moves the rows the list still shows, from where the last frame
// had them, and draws again only what it brings in, with the frame's edges
// and the indicator: the window then holds what drawing the list at once
// gives, with rows cut at the bottom or not.
TEST_F(ListBoxTest, AScrollMovesTheRowsItStillShows) {
    const event wheel_down = mouse(10, 10, btn_wheeldown), wheel_up = mouse(10, 10, btn_wheelup);
    const struct {
        const char* name;
        std::vector<event> events;
        unsigned drawn;  // the rows drawn again: brought in, or whose look changed
    } cases[] = {
        {"wheel down", {wheel_down}, 1},
        {"wheel up", {wheel_up}, 1},
        {"page down twice", times(2, pgdn), 2},
        {"down arrow past the bottom row, the red face going with it", {down}, 2},
    };
    for (const bool clipped : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (clipped ? ", rows cut at the bottom" : ""));
            auto lb = make(demo, days_months);
            lb->setClipRows(clipped);
            for (const auto& ev : times(3, pgdn) + times(9, down)) lb->handle(ev);
            for (int i = 0; i < 2; ++i) {
                clear();
                lb->draw();
                gout << refresh;
            }
            for (const auto& ev : c.events) lb->handle(ev);
            const groutput::frame_stats before = gout.stats();
            clear();
            lb->draw();
            gout << refresh;
            const auto shown = surface_words(SDL_GetVideoSurface());
            EXPECT_GT(gout.stats().moved - before.moved, 150u * 150u) << "the rows were not moved";
            // Those rows, the row cut at the bottom, whose place changes, and
            // one more for the edges and the indicator.
            const unsigned rows = c.drawn + (clipped ? 1 : 0) + 1;
            EXPECT_LT(gout.stats().filled - before.filled, rows * 30u * 200u) << "the rows were drawn again";

            gout.set_recording(false);
            clear();
            lb->draw();
            gout << refresh;
            gout.set_recording(true);
            EXPECT_EQ(first_difference(shown, surface_words(SDL_GetVideoSurface()), 600, "moved", "drawn at once"), "");
        }
    }
}

TEST_F(ListBoxTest, ThumbAtTheEndCoversTheLastRows) {
    auto lb = make(demo, days_months);
    for (const auto& ev : times(12, pgdn)) lb->handle(ev);
    lb->draw();
    EXPECT_TRUE(area_is(491, 143, 498, 219, black)) << "thumb";
    EXPECT_TRUE(area_is(491, 11, 498, 142, white)) << "track above it";
}

TEST_F(ListBoxTest, ClicksSelectTheItemOfTheSlotStrictlyUnderThePointer) {
    const struct {
        const char* name;
        event ev;
        int red;  // with the view at line 3 and item 0 selected, out of view
    } cases[] = {
        {"inside slot 2", press(400, 75), 2},
        {"the line between slots 1 and 2", press(400, 70), -1},
        {"the first row of slot 2", press(400, 71), 2},
        {"the last row of slot 1", press(400, 69), 1},
        {"the widget's top row", press(400, 10), -1},
        {"the first row of slot 0", press(400, 11), 0},
        {"the last row of slot 6", press(400, 219), 6},
        {"the line under slot 6", press(400, 220), -1},
        {"the left column", press(300, 75), -1},
        {"the first column inside", press(301, 75), 2},
        {"the last column, on the track", press(499, 75), 2},
        {"the column right of the widget", press(500, 75), -1},
        {"right press", mouse(400, 75, btn_right), -1},
        {"middle press", mouse(400, 75, btn_middle), -1},
        {"release", mouse(400, 75, -btn_left), -1},
        {"motion", mouse(400, 75, 0), -1},
    };
    for (const auto& c : cases) {
        auto lb = make(demo, days_months);
        for (const auto& ev : times(3, pgdn)) lb->handle(ev);
        lb->handle(c.ev);
        const Shown s = look(*lb, demo);
        EXPECT_EQ(s.red, c.red) << c.name << ": red slot";
        EXPECT_EQ(s.thumb_top, 11 + 33) << c.name << ": a click never scrolls";
    }
}

TEST_F(ListBoxTest, ShortListHasNoIndicatorAndEmptySlotsSelectNothing) {
    const Place p{300, 250, 200, 150, 5};
    const struct {
        const char* name;
        std::vector<event> events;
        Shown want;
    } cases[] = {
        {"start", {}, {{1, 2, 3}, 0}},
        {"click in slot 3", {press(400, 345)}, {{1, 2, 3}, 0}},
        {"click in slot 4", {press(400, 375)}, {{1, 2, 3}, 0}},
        {"click in slot 2", {press(400, 315)}, {{1, 2, 3}, 2}},
        {"down arrow stops at the last item", times(5, down), {{1, 2, 3}, 2}},
        {"page down and wheel do not scroll", {pgdn, mouse(400, 300, btn_wheeldown)}, {{1, 2, 3}, 0}},
    };
    for (const auto& c : cases) {
        auto lb = make(p, counted(3));
        for (const auto& ev : c.events) lb->handle(ev);
        EXPECT_EQ(look(*lb, p), c.want) << c.name;
    }
    // Below the rows, the interior stays black, the indicator's place included.
    auto lb = make(p, counted(3));
    lb->draw();
    EXPECT_TRUE(area_is(301, 341, 498, 398, black));
}

TEST_F(ListBoxTest, DeleteKeepsTheRulesAndWritesTheNewSelection) {
    const Place three_rows{300, 10, 200, 90, 3};
    const Place one_row{300, 10, 200, 30, 1};
    const Place five_rows{300, 250, 200, 150, 5};
    const struct {
        const char* name;
        Place place;
        int items;
        std::vector<event> events;
        int deletes;
        std::string out;
        Shown want;
    } cases[] = {
        // Items 0..18 are "a" .. 19 a's; after a deletion the lengths show which are left.
        {"last item at the end of the view",
         demo,
         19,
         times(18, down),
         1,
         "17\n",
         {{12, 13, 14, 15, 16, 17, 18}, 6, 132, 212}},
        {"selection among the last rows of a view short of the end",
         demo,
         19,
         times(14, down) + times(3, pgdn),
         1,
         "14\n",
         {{11, 12, 13, 14, 16, 17, 18}, 4, 121, 201}},
        {"middle item of a short list", five_rows, 3, {down}, 1, "1\n", {{1, 3}, 1}},
        {"the only item", five_rows, 1, {}, 1, "0\n", {}},
        {"again on the emptied list", five_rows, 1, {}, 2, "0\n", {}},
        {"an empty list", five_rows, 0, {}, 1, "", {}},
        // A view that shows the end with the selection above it must be pulled
        // back up, or it would reach past the end of the shorter list.
        {"one row at the end", one_row, 3, times(2, down), 1, "1\n", {{2}, 0, 26, 40}},
        {"one row, twice", one_row, 3, times(2, down), 2, "1\n0\n", {{1}, 0}},
        {"one row, three times", one_row, 3, times(2, down), 3, "1\n0\n0\n", {}},
        {"selection above a view at the end", three_rows, 10, times(7, pgdn), 1, "0\n", {{8, 9, 10}, -1, 71, 100}},
        {"list no longer than the view", three_rows, 4, {pgdn}, 1, "0\n", {{2, 3, 4}, 0}},
    };
    for (const auto& c : cases) {
        auto lb = make(c.place, counted(c.items));
        for (const auto& ev : c.events) lb->handle(ev);
        EXPECT_EQ(deleting(*lb, c.deletes), c.out) << c.name << ": standard output";
        EXPECT_EQ(look(*lb, c.place), c.want) << c.name;
        const int left = c.items > c.deletes ? c.items - c.deletes : 0;
        EXPECT_EQ(lb->getContainerSize(), static_cast<unsigned>(left)) << c.name;
    }
}

TEST_F(ListBoxTest, AddingKeepsTheViewAndTheSelection) {
    const Place p{300, 250, 200, 150, 5};
    auto empty = make(p, {});
    EXPECT_EQ(look(*empty, p), (Shown{})) << "empty list";
    empty->addElement("aaa");
    EXPECT_EQ(look(*empty, p), (Shown{{3}, 0})) << "first item added, selected";

    auto full = make(p, counted(5));
    full->handle(down);
    full->addElement("");
    // Six items in five rows: a thumb 150 * 5 / 6 = 125 high, from the top.
    EXPECT_EQ(look(*full, p), (Shown{{1, 2, 3, 4, 5}, 1, 251, 375})) << "a sixth item on a full view";
    EXPECT_EQ(full->getContainerElement(5), "");

    // 20 items: 210 / 20 = 10 per line, 210 * 7 / 20 = 73 high.
    auto scrolled = make(demo, counted(19));
    for (const auto& ev : times(12, pgdn)) scrolled->handle(ev);
    scrolled->addElement("a");
    EXPECT_EQ(look(*scrolled, demo), (Shown{{13, 14, 15, 16, 17, 18, 19}, -1, 131, 203})) << "added while scrolled";
    scrolled->handle(pgdn);
    EXPECT_EQ(look(*scrolled, demo), (Shown{{14, 15, 16, 17, 18, 19, 1}, -1, 141, 213})) << "scrolled to the new item";
}

TEST_F(ListBoxTest, ElementsAreReadFromTheWholeListWithACheckedIndex) {
    auto lb = make(demo, days_months);
    ASSERT_EQ(lb->getContainerSize(), 19u);
    EXPECT_EQ(lb->getContainerElement(0), "Monday");
    EXPECT_EQ(lb->getContainerElement(18), "December") << "out of view, still read";
    EXPECT_THROW(lb->getContainerElement(19), std::out_of_range);
    EXPECT_EQ(lb->subVector(7, 9), (std::vector<std::string>{"January", "February"}));
}

TEST_F(ListBoxTest, NoRowsShowsOnlyTheIndicatorAndStillKeepsTheList) {
    const Place p{300, 10, 200, 90, 0};
    auto lb = make(p, counted(3));
    // An empty view, and a thumb 90 * 0 / 3 = 0 high: the one-pixel row of a box of no height.
    EXPECT_EQ(look(*lb, p), (Shown{{}, -1, 11, 11}));
    // A click finds no slot; each arrow moves the scroll position with the
    // selection, leaving item 1 selected and line 2 on top: 2 * (90 / 3) + 11.
    for (const auto& ev : {pgdn, pgup, mouse(400, 20, btn_wheeldown), press(400, 20), down, down, up}) lb->handle(ev);
    EXPECT_EQ(look(*lb, p), (Shown{{}, -1, 71, 71}));
    EXPECT_EQ(deleting(*lb), "1\n");
    lb->addElement("x");
    EXPECT_EQ(deleting(*lb, 3), "1\n0\n0\n");
    EXPECT_EQ(lb->getContainerSize(), 0u);
    lb->handle(down);
    EXPECT_EQ(look(*lb, p), Shown{}) << "empty list of no rows";
}

TEST_F(ListBoxTest, ThumbOfAListOfMillionsHasTheFullHeight) {
    // 3 rows of 1.45e9 pixels over 1e7 items: a thumb 4.35e9 / 1e7 = 435 high,
    // moving 145 per line. The product passes 32 bits: wrapped, it would give 5.
    const Place p{300, 0, 200, 1450000000, 3};
    auto lb = make(p, std::vector<std::string>(10000000));
    lb->draw();
    // The widget's background and track end far below the window and are not
    // drawn; the rows and the thumb are.
    EXPECT_TRUE(area_is(491, 1, 498, 435, black)) << "thumb";
    EXPECT_TRUE(pixel_is(491, 436, backdrop)) << "below the thumb";
    lb->handle(pgdn);
    clear();
    lb->draw();
    EXPECT_TRUE(pixel_is(491, 145, backdrop)) << "above the moved thumb";
    EXPECT_TRUE(area_is(491, 146, 498, 580, black)) << "moved thumb";
    EXPECT_TRUE(pixel_is(491, 581, backdrop)) << "below the moved thumb";
}

std::vector<std::string> items_of(const ListBox& lb) {
    std::vector<std::string> out;
    for (unsigned i = 0; i < lb.getContainerSize(); ++i) out.push_back(lb.getContainerElement(i));
    return out;
}

TEST_F(ListBoxTest, SetSelectedIndexBringsTheItemIntoViewByTheFewestLines) {
    const Place five_rows{300, 250, 200, 150, 5};
    const auto thumb_at = [](int line) { return 11 + 11 * line; };
    const struct {
        const char* name;
        std::vector<event> before;
        unsigned index;
        int selected;
        int line;  // actualLine, read from the thumb
        int red;
    } cases[] = {
        {"an item in view", {}, 3, 3, 0, 3},
        {"the bottom row", {}, 6, 6, 0, 6},
        {"one below the view: one line down", {}, 7, 7, 1, 6},
        {"the last item: the last full view", {}, 18, 18, 12, 6},
        {"above the view: up to it", times(12, pgdn), 2, 2, 2, 0},
        {"just above the view", times(5, pgdn), 4, 4, 4, 0},
        {"in a scrolled view: the view stays", times(5, pgdn), 9, 9, 5, 4},
        {"below a scrolled view", times(5, pgdn), 14, 14, 8, 6},
        {"past the end: ignored", times(2, down), 19, 2, 0, 2},
        {"far past the end: ignored", {}, 4000000000u, 0, 0, 0},
    };
    for (const auto& c : cases) {
        auto lb = make(demo, days_months);
        for (const auto& ev : c.before) lb->handle(ev);
        lb->setSelectedIndex(c.index);
        const ListBox& k = *lb;
        EXPECT_EQ(k.getSelectedIndex(), c.selected) << c.name;
        const Shown s = look(*lb, demo);
        EXPECT_EQ(s.thumb_top, thumb_at(c.line)) << c.name << ": thumb top for line " << c.line;
        EXPECT_EQ(s.red, c.red) << c.name << ": red slot";
    }

    // The arrows go on from the set selection.
    auto lb = make(demo, days_months);
    lb->setSelectedIndex(18);
    for (const auto& ev : times(7, up)) lb->handle(ev);
    EXPECT_EQ(lb->getSelectedIndex(), 11);
    EXPECT_EQ(look(*lb, demo).thumb_top, thumb_at(11));

    // A list no longer than the view never scrolls.
    auto short_list = make(five_rows, counted(3));
    short_list->setSelectedIndex(2);
    EXPECT_EQ(look(*short_list, five_rows), (Shown{{1, 2, 3}, 2}));

    auto empty = make(five_rows, {});
    EXPECT_EQ(empty->getSelectedIndex(), -1) << "an empty list has no selection";
    empty->setSelectedIndex(0);
    EXPECT_EQ(empty->getSelectedIndex(), -1);
    empty->addElement("a");
    EXPECT_EQ(empty->getSelectedIndex(), 0);
}

TEST_F(ListBoxTest, RemovingTheSelectedItemIsDeletingItWithoutOutput) {
    // The same list box twice: one deletes, the other removes the selected index.
    const Place one_row{300, 10, 200, 30, 1};
    const Place three_rows{300, 10, 200, 90, 3};
    const struct {
        const char* name;
        Place place;
        int items;
        std::vector<event> events;
    } cases[] = {
        {"last item at the end of the view", demo, 19, times(18, down)},
        {"among the last rows of a view short of the end", demo, 19, times(14, down) + times(3, pgdn)},
        {"the first item", demo, 19, {}},
        {"one row at the end", one_row, 3, times(2, down)},
        {"selection above a view at the end", three_rows, 10, times(7, pgdn)},
        {"the only item", three_rows, 1, {}},
    };
    for (const auto& c : cases) {
        auto deleted = make(c.place, counted(c.items));
        auto removed = make(c.place, counted(c.items));
        for (const auto& ev : c.events) {
            deleted->handle(ev);
            removed->handle(ev);
        }
        deleting(*deleted);
        kit::capture_stdout out;
        removed->removeElement(static_cast<unsigned>(removed->getSelectedIndex()));
        EXPECT_EQ(out.stop(), "") << c.name << ": removeElement prints nothing";
        EXPECT_EQ(items_of(*removed), items_of(*deleted)) << c.name;
        EXPECT_EQ(removed->getSelectedIndex(), deleted->getSelectedIndex()) << c.name;
        EXPECT_EQ(look(*removed, c.place), look(*deleted, c.place)) << c.name;
    }
}

TEST_F(ListBoxTest, RemovingAnotherItemKeepsTheSelectionOnItsItem) {
    const Place three_rows{300, 10, 200, 90, 3};
    const struct {
        const char* name;
        Place place;
        int items;
        std::vector<event> events;
        unsigned index;
        int selected;
        Shown want;
    } cases[] = {
        // 18 items left: 210 / 18 = 11 per line, 210 * 7 / 18 = 81 high.
        {"an item below the selection", demo, 19, times(2, down), 5, 2, {{1, 2, 3, 4, 5, 7, 8}, 2, 11, 91}},
        {"an item above the selection", demo, 19, times(3, down), 0, 2, {{2, 3, 4, 5, 6, 7, 8}, 2, 11, 91}},
        {"an item above a view at the end: the view stays full",
         demo,
         19,
         times(1, down) + times(12, pgdn),
         0,
         0,
         {{13, 14, 15, 16, 17, 18, 19}, -1, 132, 212}},
        // 4 items in 3 rows of a 90 high track: 22 per line, 67 high.
        {"the last item under a view at the end", three_rows, 5, times(2, pgdn), 4, 0, {{2, 3, 4}, -1, 33, 99}},
        {"down to the view's length: no indicator", three_rows, 4, {pgdn, down}, 3, 1, {{1, 2, 3}, 1}},
        {"past the end: nothing", demo, 19, times(2, down), 19, 2, {{1, 2, 3, 4, 5, 6, 7}, 2, 11, 87}},
    };
    for (const auto& c : cases) {
        auto lb = make(c.place, counted(c.items));
        for (const auto& ev : c.events) lb->handle(ev);
        const std::string kept = lb->getContainerElement(static_cast<unsigned>(lb->getSelectedIndex()));
        kit::capture_stdout out;
        lb->removeElement(c.index);
        EXPECT_EQ(out.stop(), "") << c.name;
        EXPECT_EQ(lb->getSelectedIndex(), c.selected) << c.name;
        EXPECT_EQ(lb->getContainerElement(static_cast<unsigned>(lb->getSelectedIndex())), kept)
            << c.name << ": the same item stays selected";
        EXPECT_EQ(look(*lb, c.place), c.want) << c.name;
    }
}

TEST_F(ListBoxTest, ClearEmptiesTheListAndItStartsAfresh) {
    auto lb = make(demo, days_months);
    for (const auto& ev : times(5, pgdn) + times(3, down)) lb->handle(ev);
    kit::capture_stdout out;
    lb->clear();
    EXPECT_EQ(out.stop(), "");
    EXPECT_EQ(lb->getContainerSize(), 0u);
    EXPECT_EQ(lb->getSelectedIndex(), -1);
    EXPECT_EQ(look(*lb, demo), Shown{}) << "no rows and no indicator";
    lb->clear();
    EXPECT_EQ(lb->getContainerSize(), 0u) << "clearing an empty list";
    for (const std::string& s : days_months) lb->addElement(s);
    EXPECT_EQ(look(*lb, demo), (Shown{{6, 7, 9, 8, 6, 8, 6}, 0, 11, 87}))
        << "filled again: from the top, first selected";
}

TEST_F(ListBoxTest, TheNoticeRunsOnceForEachChangeOfSelectionOrItems) {
    const struct {
        const char* name;
        std::vector<event> events;
        int notices;
    } cases[] = {
        {"arrows that move the selection", times(3, down) + std::vector<event>{up}, 4},
        {"arrows at the ends", std::vector<event>{up} + times(20, down), 18},
        {"page keys and the wheel only scroll",
         {pgdn, pgdn, pgup, mouse(10, 10, btn_wheeldown), mouse(10, 10, btn_wheelup)},
         0},
        {"a click on another row", {press(400, 75)}, 1},
        {"a click on the selected row", {press(400, 15)}, 0},
        {"releases, motion, other keys and the timer",
         {mouse(400, 75, -btn_left), mouse(400, 75, 0), key(key_enter), key(-key_down), kit::timer_event(100)},
         0},
    };
    for (const auto& c : cases) {
        auto lb = make(demo, days_months);
        int notices = 0, seen = -2;
        lb->setOnChange([&] {
            ++notices;
            seen = lb->getSelectedIndex();
        });
        for (const auto& ev : c.events) lb->handle(ev);
        EXPECT_EQ(notices, c.notices) << c.name;
        if (notices > 0) {
            EXPECT_EQ(seen, lb->getSelectedIndex()) << c.name << ": the notice comes after the change";
        }
    }

    auto lb = make(demo, counted(3));
    int notices = 0;
    lb->setOnChange([&] { ++notices; });
    const struct {
        const char* name;
        void (*op)(ListBox&);
        int notices;  // so far
    } ops[] = {
        {"addElement", [](ListBox& l) { l.addElement("x"); }, 1},
        {"setSelectedIndex to another item", [](ListBox& l) { l.setSelectedIndex(2); }, 2},
        {"setSelectedIndex to the selected item", [](ListBox& l) { l.setSelectedIndex(2); }, 2},
        {"setSelectedIndex past the end", [](ListBox& l) { l.setSelectedIndex(9); }, 2},
        {"removeElement past the end", [](ListBox& l) { l.removeElement(4); }, 2},
        {"removeElement", [](ListBox& l) { l.removeElement(0); }, 3},
        {"deleteElement", [](ListBox& l) { deleting(l); }, 4},
        {"clear", [](ListBox& l) { l.clear(); }, 5},
        {"clear on an empty list", [](ListBox& l) { l.clear(); }, 5},
        {"deleteElement on an empty list", [](ListBox& l) { deleting(l); }, 5},
        {"removeElement on an empty list", [](ListBox& l) { l.removeElement(0); }, 5},
    };
    for (const auto& o : ops) {
        o.op(*lb);
        EXPECT_EQ(notices, o.notices) << o.name;
    }
}

// Where the list is longer than the track is tall, the per-line step H / n
// is 0 and H * rows / n may be too: the thumb must still follow the view,
// stay visible and stay on the track.
TEST_F(ListBoxTest, TheThumbOfAListLongerThanTheTrackMovesAndStaysVisible) {
    const struct {
        const char* name;
        int items;
    } cases[] = {{"300 items: H / n is 0", 300}, {"100000 items: the length is 0 as well", 100000}};
    for (const auto& c : cases) {
        auto lb = make(demo, std::vector<std::string>(c.items));
        const int last = c.items - 7;
        // Every line near the ends (paged to), a sample in between (jumped to
        // with the selection, which puts it in the bottom row).
        std::vector<int> lines;
        for (int line = 0; line <= last; ++line)
            if (line < 40 || line > last - 40 || line % 997 == 0) lines.push_back(line);
        int previous = -1, positions = 0, at_line = 0;
        for (const int line : lines) {
            if (line == at_line + 1)
                lb->handle(pgdn);
            else if (line != at_line)
                lb->setSelectedIndex(static_cast<unsigned>(line + 6));
            at_line = line;
            const Shown s = look(*lb, demo);
            ASSERT_GE(s.thumb_top, 11) << c.name << ", line " << line << ": the thumb is drawn on the track";
            ASSERT_LE(s.thumb_bottom, 219) << c.name << ", line " << line << ": within the widget";
            EXPECT_GE(s.thumb_bottom - s.thumb_top + 1, 3) << c.name << ", line " << line;
            EXPECT_GE(s.thumb_top, previous) << c.name << ", line " << line << ": never moves back";
            if (s.thumb_top != previous) ++positions;
            previous = s.thumb_top;
            if (line == 0) {
                EXPECT_EQ(s.thumb_top, 11) << c.name << ": the first view puts it at the top";
            }
            if (line == last) {
                EXPECT_EQ(s.thumb_bottom, 219) << c.name << ": the last view at the bottom";
            }
        }
        EXPECT_GT(positions, 40) << c.name << ": the thumb takes many places";
    }
}

TEST_F(ListBoxTest, TheThumbKeepsItsPixelsWhereTheStepIsAPixelOrMore) {
    // 210 items on 210 rows: one pixel per line, 7 high; at the end it reaches
    // one row below the widget, as the rows do.
    const struct {
        int items;
        int pgdns;
        int top, bottom;
    } cases[] = {{210, 0, 11, 17}, {210, 1, 12, 18}, {210, 203, 214, 220}, {105, 98, 207, 220}};
    for (const auto& c : cases) {
        auto lb = make(demo, std::vector<std::string>(c.items));
        for (int i = 0; i < c.pgdns; ++i) lb->handle(pgdn);
        const Shown s = look(*lb, demo);
        EXPECT_EQ(s.thumb_top, c.top) << c.items << " items, " << c.pgdns << " lines down";
        EXPECT_EQ(s.thumb_bottom, c.bottom) << c.items << " items, " << c.pgdns << " lines down";
    }
}

}  // namespace
