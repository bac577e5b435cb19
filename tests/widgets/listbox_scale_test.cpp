// ListBox for long lists: setItems with its one rebuild of the view, the scroll
// position read and set alone, the quiet constructor, rows clipped to the
// interior (pixels and the texts the frame drew) and the greyed look.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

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

std::vector<std::string> items_of(const ListBox& lb) {
    std::vector<std::string> out;
    for (unsigned i = 0; i < lb.getContainerSize(); ++i) out.push_back(lb.getContainerElement(i));
    return out;
}

constexpr int X = 300, Y = 10;

const event pgdn = key(key_pgdn), down = key(key_down);

std::vector<event> times(int n, event ev) { return std::vector<event>(n, ev); }
std::vector<event> operator+(std::vector<event> a, const std::vector<event>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A list box that counts how often its view is rebuilt from the items (the
// rebuild copies them through subVector once the list is longer than the
// view) and how often an item is appended through addElement.
class Counting : public ListBox {
public:
    Counting(std::vector<std::string> items, unsigned rows)
        : ListBox(X, Y, 200, 30 * static_cast<int>(rows), std::move(items), rows, ListBox::quiet) {}
    int copies = 0, adds = 0;
    std::vector<std::string> subVector(int startIndex, int endIndex) override {
        ++copies;
        return ListBox::subVector(startIndex, endIndex);
    }
    void addElement(std::string s) override {
        ++adds;
        ListBox::addElement(std::move(s));
    }
};

// What the window shows of a list box at (X, Y) of `rows` rows, 30 each, just
// drawn: the glyph cells of each row's text, top first, up to the first empty
// row slot, and the slot on the red face.
struct Rows {
    std::vector<int> lengths;
    int red = -1;
};
bool operator==(const Rows& a, const Rows& b) { return a.lengths == b.lengths && a.red == b.red; }
std::ostream& operator<<(std::ostream& os, const Rows& r) {
    os << "rows {";
    for (int n : r.lengths) os << " " << n;
    return os << " }, red slot " << r.red;
}

class ListBoxScaleTest : public Screen {
protected:
    static Rows look(const ListBox& lb, unsigned rows) {
        clear();
        lb.draw();
        Rows r;
        for (unsigned i = 0; i < rows; ++i) {
            const int top = Y + 30 * static_cast<int>(i);
            const int cells = inked_cells(X + 2, top + 20);
            if (cells == 0) break;
            r.lengths.push_back(cells);
            if (at(X + 1, top + 5) == selected_red) r.red = static_cast<int>(i);
        }
        return r;
    }
};

TEST_F(ListBoxScaleTest, SetItemsReplacesEveryItemAndStartsOver) {
    const struct {
        const char* name;
        int before;  // items "a" .. before a's
        std::vector<event> events;
        std::vector<std::string> items;
        int selected;
        Rows want;
        int notices;
    } cases[] = {
        {"a scrolled long list by a long one",
         19,
         times(9, down) + times(5, pgdn),
         counted(30),
         0,
         {{1, 2, 3, 4, 5, 6, 7}, 0},
         1},
        {"a long list by a short one", 19, times(15, down), counted(3), 0, {{1, 2, 3}, 0}, 1},
        {"a short list by a long one", 3, times(2, down), counted(12), 0, {{1, 2, 3, 4, 5, 6, 7}, 0}, 1},
        {"a list by nothing", 19, times(4, pgdn), {}, -1, {}, 1},
        {"nothing by a list", 0, {}, counted(2), 0, {{1, 2}, 0}, 1},
        {"nothing by nothing: no change, no notice", 0, {}, {}, -1, {}, 0},
        {"the same items again still start over", 5, times(3, down), counted(5), 0, {{1, 2, 3, 4, 5}, 0}, 1},
    };
    for (const auto& c : cases) {
        Counting lb(counted(c.before), 7);
        for (const auto& ev : c.events) lb.handle(ev);
        int notices = 0, seen = -2;
        lb.setOnChange([&] {
            ++notices;
            seen = lb.getSelectedIndex();
        });
        lb.setItems(c.items);
        EXPECT_EQ(items_of(lb), c.items) << c.name;
        EXPECT_EQ(lb.getSelectedIndex(), c.selected) << c.name;
        EXPECT_EQ(lb.topItem(), 0) << c.name;
        EXPECT_EQ(look(lb, 7), c.want) << c.name;
        EXPECT_EQ(notices, c.notices) << c.name;
        if (notices > 0) {
            EXPECT_EQ(seen, c.selected) << c.name << ": the notice comes after the change";
        }
        // The list goes on from its new start.
        lb.handle(down);
        EXPECT_EQ(lb.getSelectedIndex(), c.items.size() > 1 ? 1 : c.selected) << c.name << ", then Down";
    }
}

TEST_F(ListBoxScaleTest, SetItemsRebuildsTheViewOnce) {
    const struct {
        const char* name;
        int before, after;
    } cases[] = {
        {"50000 items over 7", 7, 50000},
        {"50000 items over 50000", 50000, 50000},
        {"8 items over nothing", 0, 8},
        {"50000 items by 8", 50000, 8},
    };
    for (const auto& c : cases) {
        Counting lb(counted(c.before), 7);
        lb.handle(pgdn);
        lb.copies = 0;
        std::vector<std::string> items(static_cast<std::size_t>(c.after), "line");
        items[7] = "the-eighth";
        lb.setItems(std::move(items));
        EXPECT_EQ(lb.copies, 1) << c.name << ": view rebuilds";
        EXPECT_EQ(lb.adds, 0) << c.name << ": no item went through addElement";
        EXPECT_EQ(lb.getContainerSize(), static_cast<unsigned>(c.after)) << c.name;
        // The one rebuild was of the top of the new list.
        lb.setTopItem(1);
        EXPECT_EQ(look(lb, 7).lengths.back(), 10) << c.name << ": \"the-eighth\" in the bottom row";
    }
}

TEST_F(ListBoxScaleTest, TopItemIsTheScrollPositionAndSetTopItemMovesOnlyIt) {
    const struct {
        const char* name;
        int items;
        unsigned rows;
        std::vector<event> events;
        int set;
        int top;
        Rows want;  // with 3 rows and more items, the rows from `top` on
    } cases[] = {
        {"a line inside", 19, 3, {}, 5, 5, {{6, 7, 8}, -1}},
        {"the last full view", 19, 3, {}, 16, 16, {{17, 18, 19}, -1}},
        {"past the last full view: clamped", 19, 3, {}, 17, 16, {{17, 18, 19}, -1}},
        {"far past: clamped", 19, 3, {}, INT_MAX, 16, {{17, 18, 19}, -1}},
        {"negative: the top", 19, 3, times(4, pgdn), -1, 0, {{1, 2, 3}, 0}},
        {"INT_MIN: the top", 19, 3, times(4, pgdn), INT_MIN, 0, {{1, 2, 3}, 0}},
        {"back to the selection's rows", 19, 3, times(4, down) + times(6, pgdn), 3, 3, {{4, 5, 6}, 1}},
        {"a list no longer than the view never scrolls", 3, 3, {}, 2, 0, {{1, 2, 3}, 0}},
        {"an empty list", 0, 3, {}, 4, 0, {}},
    };
    for (const auto& c : cases) {
        Counting lb(counted(c.items), c.rows);
        for (const auto& ev : c.events) lb.handle(ev);
        const int selected = lb.getSelectedIndex();
        int notices = 0;
        lb.setOnChange([&] { ++notices; });
        lb.setTopItem(c.set);
        EXPECT_EQ(lb.topItem(), c.top) << c.name;
        EXPECT_EQ(lb.getSelectedIndex(), selected) << c.name << ": the selection stays";
        EXPECT_EQ(notices, 0) << c.name << ": scrolling alone tells nobody";
        EXPECT_EQ(look(lb, c.rows), c.want) << c.name;
    }
}

TEST_F(ListBoxScaleTest, TopItemFollowsEveryWayOfScrolling) {
    const struct {
        const char* name;
        std::vector<event> events;
        int top;
    } cases[] = {
        {"start", {}, 0},
        {"page down twice", times(2, pgdn), 2},
        {"wheel down", {mouse(10, 10, btn_wheeldown)}, 1},
        {"down arrow out of the bottom row", times(7, down), 1},
        {"page down at the end", times(30, pgdn), 12},
    };
    for (const auto& c : cases) {
        Counting lb(counted(19), 7);
        for (const auto& ev : c.events) lb.handle(ev);
        EXPECT_EQ(lb.topItem(), c.top) << c.name;
    }
    Counting lb(counted(19), 7);
    lb.setSelectedIndex(18);
    EXPECT_EQ(lb.topItem(), 12) << "setSelectedIndex";
    lb.setTopItem(4);
    lb.handle(pgdn);
    EXPECT_EQ(lb.topItem(), 5) << "page down goes on from a set position";
    lb.removeElement(0);
    EXPECT_EQ(lb.topItem(), 5) << "a removal that keeps the view full";
}

TEST_F(ListBoxScaleTest, TheQuietConstructorWritesNothingAndBehavesAlike) {
    const struct {
        const char* name;
        int items;
        unsigned rows;
        std::vector<event> events;
        int deletes;
    } cases[] = {
        {"the demo's first list", 19, 7, times(18, down), 2},
        {"a short list, emptied and beyond", 3, 5, {down}, 4},
        {"an empty list", 0, 5, {}, 1},
        {"no rows", 3, 0, {down}, 1},
    };
    for (const auto& c : cases) {
        kit::capture_stdout loud_out;
        ListBox loud(X, Y, 200, 210, counted(c.items), c.rows);
        for (const auto& ev : c.events) loud.handle(ev);
        for (int i = 0; i < c.deletes; ++i) loud.deleteElement();
        const std::string written = loud_out.stop();

        kit::capture_stdout quiet_out;
        ListBox quiet(X, Y, 200, 210, counted(c.items), c.rows, ListBox::quiet);
        for (const auto& ev : c.events) quiet.handle(ev);
        for (int i = 0; i < c.deletes; ++i) quiet.deleteElement();
        EXPECT_EQ(quiet_out.stop(), "") << c.name;
        EXPECT_NE(written, "") << c.name << ": the documented constructor still writes";

        EXPECT_EQ(items_of(quiet), items_of(loud)) << c.name;
        EXPECT_EQ(quiet.getSelectedIndex(), loud.getSelectedIndex()) << c.name;
        EXPECT_EQ(quiet.topItem(), loud.topItem()) << c.name;
        EXPECT_EQ(look(quiet, 7), look(loud, 7)) << c.name;
    }
}

// ---- clipped rows ----------------------------------------------------------

// The window's pixels, row by row.
std::vector<std::uint32_t> window() {
    std::vector<std::uint32_t> px;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 600; ++x) px.push_back(at(x, y));
    return px;
}

// The texts the last frame drew, in order.
std::vector<std::string> texts_drawn() {
    std::vector<std::string> out;
    for (const auto& d : gout.last_frame())
        if (d.kind == groutput::drawn::text) out.push_back(d.str);
    return out;
}

// Draws the list box alone as a frame of its own, on the cleared window.
void frame(const ListBox& lb) {
    gout << refresh;  // what was drawn before goes in the frame before
    kit::fill(gout, backdrop);
    lb.draw();
    gout << refresh;
}

// Whether every pixel outside columns x0..x1, rows y0..y1 has the backdrop.
::testing::AssertionResult nothing_outside(int x0, int y0, int x1, int y1) {
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 600; ++x)
            if ((x < x0 || x > x1 || y < y0 || y > y1) && at(x, y) != backdrop)
                return ::testing::AssertionFailure() << "expected " << hex(backdrop) << ", got " << hex(at(x, y))
                                                     << " at (" << x << ", " << y << "), outside the list";
    return ::testing::AssertionSuccess();
}

TEST_F(ListBoxScaleTest, ClippedRowsStayInsideTheFrameAndCutTheirText) {
    const std::string long_line(40, 'W');  // 320 pixels
    const struct {
        const char* name;
        int w, h;
        unsigned rows;
        std::vector<std::string> items;
        std::vector<std::string> texts;  // as the frame drew them, clipped
        int red_rows;                    // of the selected row's slot, the rows of face shown
    } cases[] = {
        // 100 wide, no track: the text may end at X + 98, 97 pixels from X + 2.
        {"a long row, no track", 100, 90, 3, {long_line, "ab"}, {std::string(12, 'W'), "ab"}, 28},
        // With the track the text ends before it, at X + 89: 88 pixels.
        {"a long row beside the track", 100, 90, 3, {long_line, "b", "c", "d"}, {std::string(11, 'W'), "b", "c"}, 28},
        // 30 * rows high: the last row's second white line, at Y + H, goes.
        {"a full view 30 * rows high", 200, 90, 3, counted(3), {"a", "aa", "aaa"}, 28},
        // 4 rows in 100: the fourth starts at Y + 91 and is cut at Y + 98,
        // with no text, since its face is not whole.
        {"more rows than the height", 200, 100, 4, counted(4), {"a", "aa", "aaa"}, 28},
        {"a row of two lines: the first", 200, 90, 3, {"top\nbottom", "x"}, {"top", "x"}, 28},
        // 12 wide leaves 9 pixels for text, room for one glyph; 10 wide none.
        {"a list one glyph wide", 12, 90, 3, {"abc", "d"}, {"a", "d"}, 28},
        {"a list too narrow for any text", 10, 90, 3, {"abc", "d"}, {}, 28},
        {"a row taller than the list", 200, 20, 1, {"a"}, {}, 18},
    };
    for (const auto& c : cases) {
        auto lb = std::make_unique<ListBox>(X, Y, c.w, c.h, c.items, c.rows, ListBox::quiet);
        lb->setClipRows(true);
        frame(*lb);
        EXPECT_TRUE(nothing_outside(X, Y, X + c.w - 1, Y + c.h - 1)) << c.name;
        EXPECT_EQ(texts_drawn(), c.texts) << c.name;
        // The selected row's face runs down from Y + 1 as far as it is shown.
        EXPECT_TRUE(area_is(X + 1, Y + 1, X + 1, Y + c.red_rows, selected_red)) << c.name;
        EXPECT_TRUE(pixel_is(X + 1, Y + c.red_rows + 1, white)) << c.name << ": under the face";
        // Each text shows as cut: its glyphs, then no ink up to the frame or the track.
        const bool track = c.items.size() > c.rows;
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            const int baseline = Y + 30 * static_cast<int>(i) + 20;
            const int end = X + 2 + 8 * static_cast<int>(c.texts[i].size());
            EXPECT_EQ(inked_cells(X + 2, baseline, white, static_cast<int>(c.texts[i].size())),
                      static_cast<int>(c.texts[i].size()))
                << c.name << ", row " << i;
            const int last = track ? X + c.w - 11 : X + c.w - 2;
            if (end <= last) {
                EXPECT_FALSE(has_colour(end, baseline - 13, last, baseline + 3, white))
                    << c.name << ", row " << i << ": ink right of the cut";
            }
        }
    }
}

TEST_F(ListBoxScaleTest, RowsThatFitAreDrawnTheSameClippedOrNot) {
    // 10 pixels higher than the rows, so that neither they nor the thumb at
    // the end overhang: clipping changes no pixel, selected row, track and
    // thumb included.
    const struct {
        const char* name;
        int items;
        std::vector<event> events;
    } cases[] = {
        {"short list", 3, {}},
        {"long list at the top", 19, {down}},
        {"long list scrolled", 19, times(4, pgdn)},
        {"long list at the end", 19, times(20, pgdn)},
    };
    for (const auto& c : cases) {
        ListBox plain(X, Y, 200, 160, counted(c.items), 5, ListBox::quiet);
        ListBox clipped(X, Y, 200, 160, counted(c.items), 5, ListBox::quiet);
        clipped.setClipRows(true);
        for (const auto& ev : c.events) {
            plain.handle(ev);
            clipped.handle(ev);
        }
        frame(plain);
        const auto want = window();
        frame(clipped);
        EXPECT_TRUE(window() == want) << c.name;
    }
}

TEST_F(ListBoxScaleTest, WithoutClippingRowsOverhangAsBefore) {
    // The documented look: a long text runs on right of the list, and the
    // last row's bottom line and the thumb at the end lie one row below it.
    const struct {
        const char* name;
        bool clip;
        bool right_of_list;
        bool below_list;
    } cases[] = {{"by default", false, true, true}, {"clipped", true, false, false}};
    for (const auto& c : cases) {
        // Six items in 3 rows of 90: the thumb is 45 high and moves 15 a line,
        // so at the end it covers rows Y + 46 .. Y + 90.
        ListBox lb(X, Y, 100, 90, {std::string(40, 'W'), "b", "c", "d", "e", "f"}, 3, ListBox::quiet);
        lb.setClipRows(c.clip);
        frame(lb);
        EXPECT_EQ(has_colour(X + 100, Y + 7, X + 330, Y + 23, white), c.right_of_list) << c.name << ": text";
        lb.setTopItem(3);
        frame(lb);
        EXPECT_EQ(has_colour(X, Y + 90, X + 99, Y + 90, white), c.below_list) << c.name << ": row's line";
        EXPECT_EQ(has_colour(X + 91, Y + 90, X + 98, Y + 90, black), c.below_list) << c.name << ": thumb";
    }
}

// The window's font for one test, the built-in one again afterwards.
struct WindowFont {
    bool loaded;
    explicit WindowFont(const std::string& file) : loaded(gout.load_font(file, 14, false)) {}
    ~WindowFont() { gout.load_font("/no/such/font.ttf", 12, false); }
};

TEST_F(ListBoxScaleTest, ClippedTrueTypeTextIsCutBetweenCharacters) {
    WindowFont font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (!font.loaded) GTEST_SKIP() << "DejaVu Sans is not installed";
    std::string utf8;
    for (int i = 0; i < 40; ++i) utf8 += "\xC5\x90";  // U+0150
    const struct {
        const char* name;
        std::string item;
        std::size_t char_bytes;
    } cases[] = {
        {"UTF-8: cut between sequences", utf8, 2},
        {"the toolkit's bytes: cut between bytes", std::string(40, '\xD5'), 1},
        {"ASCII", std::string(60, 'm'), 1},
    };
    for (const auto& c : cases) {
        ListBox lb(X, Y, 150, 90, {c.item}, 3, ListBox::quiet);
        lb.setClipRows(true);
        frame(lb);
        const auto texts = texts_drawn();
        ASSERT_EQ(texts.size(), 1u) << c.name;
        const std::string& cut = texts[0];
        EXPECT_GT(cut.size(), 0u) << c.name;
        EXPECT_EQ(c.item.compare(0, cut.size(), cut), 0) << c.name << ": a first part of the item";
        EXPECT_EQ(cut.size() % c.char_bytes, 0u) << c.name << ": whole characters";
        EXPECT_LE(gout.twidth(cut), 150 - 3) << c.name << ": it fits";
        EXPECT_GT(gout.twidth(c.item.substr(0, cut.size() + c.char_bytes)), 150 - 3)
            << c.name << ": one character more would not";
        EXPECT_TRUE(nothing_outside(X, Y, X + 149, Y + 89)) << c.name;
    }
}

// ---- greyed ----------------------------------------------------------------

TEST_F(ListBoxScaleTest, ADisabledListIsDrawnGreyed) {
    constexpr std::uint32_t grey = 0x808080, dim_red = 0x7D0000;
    const struct {
        const char* name;
        int x, y;
        std::uint32_t enabled, disabled;
    } points[] = {
        {"frame", X, Y + 100, white, grey},          {"selected face", X + 1, Y + 5, selected_red, dim_red},
        {"other face", X + 1, Y + 35, black, black}, {"row's bottom line", X + 50, Y + 29, white, grey},
        {"track", X + 190, Y + 150, white, grey},    {"thumb", X + 194, Y + 20, black, black},
    };
    for (const bool clip : {false, true}) {
        ListBox lb(X, Y, 200, 210, counted(19), 7, ListBox::quiet);
        lb.setClipRows(clip);
        for (const bool on : {true, false, true}) {
            lb.setEnabled(on);
            frame(lb);
            for (const auto& p : points)
                EXPECT_TRUE(pixel_is(p.x, p.y, on ? p.enabled : p.disabled))
                    << p.name << (on ? ", enabled" : ", disabled") << (clip ? ", clipped" : "");
            // The text's ink, over the black face of the second row.
            EXPECT_EQ(inked_cells(X + 2, Y + 50, on ? white : grey), 2) << (on ? "enabled" : "disabled");
            EXPECT_FALSE(has_colour(X + 2, Y + 37, X + 100, Y + 53, on ? grey : white))
                << (on ? "enabled" : "disabled") << ": no ink of the other colour";
        }
    }
}

}  // namespace
