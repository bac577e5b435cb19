// TextBox: activation by a left press inside, deactivation by one outside,
// typing and backspace at the end of the text, the width limit, and the text
// read back with and without the marker.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support.hpp"
#include "textbox.hpp"

using namespace support;
using namespace genv;

namespace {

// The demo form's text box: columns 20..139, rows 50..79; text cells from
// column 22 on the baseline 70.
class TextBoxTest : public Screen {
protected:
    // Glyph cells drawn: the text's length, plus one while the marker shows.
    static int drawn_cells(const TextBox& t) {
        // Clearing first means the cells counted come from this draw alone. The count shows what
        // getIncludedText leaves out: with "ab" in an active box it is 3, with the same text in an
        // inactive one 2.
        clear();
        t.draw();
        return inked_cells(22, 70);
    }
};

// The box covers columns 20 to 139 and rows 50 to 79, so this point is well clear of its edges and
// the next one is past both its right and its bottom side. The tests share the two events and
// never change them.
const event inside = press(60, 60);
const event outside = press(300, 300);

TEST_F(TextBoxTest, DrawsFrameBlackFaceAndTheTextFromTheCorner) {
    TextBox t(20, 50, 120, 30, "ab");
    t.draw();
    EXPECT_TRUE(area_is(20, 50, 139, 50, white)) << "top";
    EXPECT_TRUE(area_is(20, 79, 139, 79, white)) << "bottom";
    EXPECT_TRUE(area_is(20, 50, 20, 79, white)) << "left";
    EXPECT_TRUE(area_is(139, 50, 139, 79, white)) << "right";
    EXPECT_TRUE(pixel_is(140, 60, backdrop));
    EXPECT_TRUE(pixel_is(60, 80, backdrop));
    EXPECT_EQ(inked_cells(22, 70), 2) << "text cells from (22, 70)";
    // Two cells of 8 pixels from column 22 end at column 37, so the bare face starts at 38 and
    // runs to 138, the last column before the frame.
    EXPECT_TRUE(area_is(38, 51, 138, 78, black)) << "face right of the text";
    // The glyph cells of baseline 70 start at row 57, which leaves rows 51 to 56 free of ink even
    // above the letters.
    EXPECT_TRUE(area_is(21, 51, 37, 56, black)) << "face above the text";
    EXPECT_TRUE(area_is(21, 51, 21, 78, black)) << "face left of the text";
    EXPECT_TRUE(text_drawn_as(21, 51, 138, 78, 22, 70, "ab", black));

    // Active, the marker is drawn as the text's last character.
    t.handle(inside);
    clear();
    t.draw();
    EXPECT_TRUE(text_drawn_as(21, 51, 138, 78, 22, 70, "ab|", black));
}

// Each row checks the text and the number of cells drawn, because the text alone can't tell an
// active box from an inactive one. A marker added twice, or left behind after a press outside,
// shows up only in the cells.
TEST_F(TextBoxTest, EditingFollowsTheMarker) {
    const int bs = key_backspace;
    const struct {
        const char* name;
        const char* initial;
        std::vector<event> events;
        std::string text;  // getIncludedText afterwards
        int cells;         // glyph cells drawn, the marker included
    } cases[] = {
        {"new empty box", "", {}, "", 0},
        {"press inside shows the marker alone", "", {inside}, "", 1},
        {"typing goes in before the marker", "", {inside, key('a'), key('b')}, "ab", 3},
        {"backspace removes the last typed byte", "", {inside, key('a'), key('b'), key(bs)}, "a", 2},
        {"backspace on the marker alone keeps the marker",
         "",
         {inside, key('a'), key('b'), key(bs), key(bs), key(bs)},
         "",
         1},
        {"press outside deactivates and takes the marker away", "", {inside, key('a'), key('b'), outside}, "ab", 2},
        {"press inside again brings it back", "", {inside, key('a'), key('b'), outside, inside}, "ab", 3},
        {"second press inside adds no second marker", "", {inside, inside}, "", 1},
        {"press outside an inactive box changes nothing", "ab", {outside}, "ab", 2},
        {"codes 128-255 are stored as one byte", "", {inside, key(0xF5)}, "\xF5", 2},
        {"keys below 32, above 255 and releases are ignored",
         "",
         {inside, key('a'), key(key_enter), key(key_tab), key(key_escape), key(key_up), key(key_left), key(key_delete),
          key(key_end), key(key_f1), key(256), key(0x42F), key(-'b'), key(-bs)},
         "a",
         2},
        {"press on the left column is outside", "", {press(20, 60)}, "", 0},
        {"press on the top row is outside", "", {press(60, 50)}, "", 0},
        {"press on the last column and row is inside", "", {press(139, 79)}, "", 1},
        {"press just right of it is outside", "", {press(140, 60)}, "", 0},
        {"other mouse events inside do not activate",
         "",
         {mouse(60, 60, 0), mouse(60, 60, btn_right), mouse(60, 60, btn_middle), mouse(60, 60, btn_wheelup),
          mouse(60, 60, -btn_left)},
         "",
         0},
        {"other mouse events outside do not deactivate",
         "",
         {inside, mouse(300, 300, 0), mouse(300, 300, btn_right), mouse(300, 300, -btn_left)},
         "",
         1},
        // An inactive box carries no marker, so keys must not eat its last byte.
        {"keys reaching a box never pressed are ignored", "xy", {key('a'), key(bs)}, "xy", 2},
        {"keys reaching a deactivated box are ignored", "", {inside, key('a'), outside, key('b'), key(bs)}, "a", 1},
        // Without the marker there is nothing to strip: the whole text comes back.
        {"an inactive box gives its whole text", "hello", {}, "hello", 5},
        {"an active box gives its text without the marker", "hello", {inside}, "hello", 6},
    };
    for (const auto& c : cases) {
        // A new box for each row keeps text and marker from leaking into the next, so rows can be
        // added or moved freely.
        TextBox t(20, 50, 120, 30, c.initial);
        for (auto ev : c.events) t.handle(ev);
        // The text is read before the box is drawn, so a read that took the marker out of the box
        // would also fail the cell count below.
        EXPECT_EQ(t.getIncludedText(), c.text) << c.name;
        EXPECT_EQ(drawn_cells(t), c.cells) << c.name << ": cells drawn from (22, 70)";
    }
}

// The read has to strip the marker from a copy. If it changed the box, the second read could lose
// the "a" as well, and fewer than the two cells, letter and marker, would be drawn.
TEST_F(TextBoxTest, ReadingTheTextLeavesTheBoxAsItWas) {
    TextBox t(20, 50, 120, 30, "");
    t.handle(inside);
    t.handle(key('a'));
    EXPECT_EQ(t.getIncludedText(), "a");
    EXPECT_EQ(t.getIncludedText(), "a");
    EXPECT_EQ(drawn_cells(t), 2);
}

TEST_F(TextBoxTest, WidthLimitsTypingButNotBackspace) {
    // A press, then twenty letters: 14 typed bytes and the marker measure
    // 8 * 15 + 5 >= 120, so the 15th and later are dropped.
    std::vector<event> twenty{inside};
    // Any number above 14 would do here; the surplus shows that the dropped letters leave no
    // trace.
    twenty.insert(twenty.end(), 20, key('a'));
    // After 14 letters the backspace leaves 13. With the marker these measure 8 * 14 + 5 = 117,
    // which is less than 120, so the "b" is taken and the text is full again.
    std::vector<event> then_edit = twenty;
    then_edit.insert(then_edit.end(), {key(key_backspace), key('b')});

    const struct {
        const char* name;
        int width;
        // The constructor doesn't apply the width limit, which is how a row can start with 15
        // bytes in a box where typing stops at 14.
        std::string initial;
        std::vector<event> events;
        std::string text;
    } cases[] = {
        {"the 15th byte is dropped", 120, "", twenty, std::string(14, 'a')},
        {"backspace still works at the limit", 120, "", then_edit, std::string(13, 'a') + "b"},
        // 13 typed bytes and the marker measure 8 * 14 + 5 = 117, not less than 117.
        {"the width test is strict", 117, "", twenty, std::string(13, 'a')},
        // The marker is not measured: it goes on whatever the width.
        {"a text built too wide still takes the marker", 120, std::string(15, 'a'), {inside}, std::string(15, 'a')},
        // 15 bytes and the marker, then 14 and the marker, fail; 13 and the marker pass.
        {"a text built too wide takes the marker and no byte until shortened",
         120,
         std::string(15, 'a'),
         {inside, key('b'), key(key_backspace), key('b'), key(key_backspace), key('b')},
         std::string(13, 'a') + "b"},
    };
    for (const auto& c : cases) {
        TextBox t(20, 50, c.width, 30, c.initial);
        for (auto ev : c.events) t.handle(ev);
        EXPECT_EQ(t.getIncludedText(), c.text) << c.name;
    }
}

// Inside every box at least two pixels wide.
const event inside_narrow = press(21, 60);

// What typing the bytes of s one at a time into the empty, active box leaves.
std::string typed(int width, const std::string& s) {
    TextBox t(20, 50, width, 30, "");
    // In a box of width 0 or below this press misses, so the box stays inactive and ignores the
    // keys. The result is then empty, just as it is for a box too narrow for one byte.
    t.handle(inside_narrow);
    // Where char is signed, the byte 0xF5 would turn into -11 without the cast, and a negative
    // code is a release, which the box ignores.
    for (const char c : s) t.handle(key(static_cast<unsigned char>(c)));
    return t.getIncludedText();
}

// Each result is checked twice, against the text written out in the table and against what typed()
// gives for the same width. A change to the width or character rules in only one of setText and
// typing therefore fails here.
TEST_F(TextBoxTest, SetTextKeepsWhatTypingWould) {
    const struct {
        int width;
        std::string text;
        std::string want;
    } cases[] = {
        {120, "abc", "abc"},
        {120, "", ""},
        {120, std::string(14, 'x'), std::string(14, 'x')},
        {120, std::string(15, 'x'), std::string(14, 'x')},
        {120, std::string(40, 'x'), std::string(14, 'x')},
        {117, std::string(14, 'x'), std::string(13, 'x')},
        {120, "a\nb\tc\x1b", "abc"},
        {120, "\xF5rv\xEDz", "\xF5rv\xEDz"},
        {20, "abc", "a"},  // 8 * 1 + 5 < 20: one byte fits
        {13, "abc", ""},   // 8 * 1 + 5 = 13: not even one
        {0, "abc", ""},
        {-5, "abc", ""},
    };
    for (const auto& c : cases) {
        // An active box carries the marker along with its text, so setText must keep it there
        // without letting it take the room of a byte. Both states must give the same text.
        for (const bool active : {false, true}) {
            // The box starts with other text so that a setText that appended, or did nothing when
            // given an empty string, would be noticed.
            TextBox t(20, 50, c.width, 30, "old text");
            if (active) t.handle(inside_narrow);
            t.setText(c.text);
            const std::string what = "width " + std::to_string(c.width) + ", \"" + c.text + "\"" +
                                     (active ? ", active box" : ", inactive box");
            EXPECT_EQ(t.getIncludedText(), c.want) << what;
            EXPECT_EQ(t.getIncludedText(), typed(c.width, c.text)) << what << ": typing gives another text";
            // The face compared below, columns 21 to 138, is that of the 120 pixel box; the other
            // widths are checked by their text only.
            if (c.width == 120) {
                clear();
                t.draw();
                EXPECT_TRUE(text_drawn_as(21, 51, 138, 78, 22, 70, c.want + (active ? "|" : ""), black))
                    << what << ": drawn, the marker with an active box";
            }
        }
    }
}

// One box is carried through all the steps, so their order matters: "abc" becomes "abcd" and then
// "ab", and the second setText meets a box that is still active.
TEST_F(TextBoxTest, EditingGoesOnAfterSetText) {
    TextBox t(20, 50, 120, 30, "");
    t.setText("abc");
    t.handle(inside);
    t.handle(key('d'));
    t.handle(key(key_backspace));
    t.handle(key(key_backspace));
    EXPECT_EQ(t.getIncludedText(), "ab");
    t.setText(std::string(14, 'z'));
    // Fourteen bytes and the marker measure 8 * 15 + 5 = 125, not less than 120, so a text put in
    // by setText blocks typing just as a typed one does.
    t.handle(key('q'));
    EXPECT_EQ(t.getIncludedText(), std::string(14, 'z')) << "a full box takes no more";
    // The press outside takes one character, the marker. Had setText lost the marker, a "z" could
    // go in its place, so the drawing below must show all fourteen.
    t.handle(outside);
    clear();
    t.draw();
    EXPECT_TRUE(text_drawn_as(21, 51, 138, 78, 22, 70, std::string(14, 'z'), black))
        << "deactivation took the marker away";
}

TEST_F(TextBoxTest, TheNoticeRunsOnceForEachChangeOfTheText) {
    const int bs = key_backspace;
    const struct {
        const char* name;
        std::string initial;
        std::vector<event> events;
        // Counts edits of the text, not events: typing two bytes and removing both gives 4,
        // although the text ends as it began.
        int notices;
    } cases[] = {
        {"a press inside and one outside only move the marker", "ab", {inside, outside, inside}, 0},
        {"each typed byte", "", {inside, key('a'), key('b'), key(0xF5)}, 3},
        {"each backspace that removes a byte", "", {inside, key('a'), key('b'), key(bs), key(bs)}, 4},
        {"backspace on the marker alone", "", {inside, key(bs), key(bs)}, 0},
        {"a byte dropped by the width test", std::string(14, 'a'), {inside, key('b')}, 0},
        {"ignored keys, releases, motion and the timer",
         "ab",
         {inside, key(key_enter), key(key_up), key(-'a'), mouse(60, 60, 0), kit::timer_event(100)},
         0},
        {"keys while inactive", "ab", {key('c'), key(bs)}, 0},
    };
    for (const auto& c : cases) {
        TextBox t(20, 50, 120, 30, c.initial);
        int notices = 0;
        std::string seen;
        t.setOnChange([&] {
            ++notices;
            // Reading the box from inside the callback records the text as it stood when the last
            // notice ran.
            seen = t.getIncludedText();
        });
        for (auto ev : c.events) t.handle(ev);
        EXPECT_EQ(notices, c.notices) << c.name;
        // Without a notice nothing was recorded, and a row that starts with "ab" would fail the
        // comparison for no reason. With one, a notice sent before its change would lag an edit
        // behind: "ab" after a third byte was typed.
        if (notices > 0) {
            EXPECT_EQ(seen, t.getIncludedText()) << c.name << ": the notice comes after the change";
        }
    }

    // From here on a single box is used and the counts add up, so each expected number includes
    // the notices of the calls before it.
    TextBox t(20, 50, 120, 30, "");
    int notices = 0;
    t.setOnChange([&] { ++notices; });
    t.setText("abc");
    EXPECT_EQ(notices, 1) << "setText with a new text";
    t.setText("abc");
    EXPECT_EQ(notices, 1) << "setText with the same text";
    t.setText(std::string(14, 'a'));
    // The twenty letters are cut to the fourteen already there. The comparison must therefore use
    // the text after the cut, or this call would raise the count to 3.
    t.setText(std::string(20, 'a'));
    EXPECT_EQ(notices, 2) << "setText whose cut gives the text it has";
    // Now the box holds the marker too, and setting the same text must still count as no change.
    t.handle(inside);
    t.setText(std::string(14, 'a'));
    EXPECT_EQ(notices, 2) << "the same text in an active box";
}

// Records every hit test made through the virtual slot.
class RecordingBox : public TextBox {
public:
    using TextBox::TextBox;
    // The override has to be const to match the base method, so the list it appends to must be
    // mutable.
    mutable std::vector<std::pair<int, int>> calls;
    bool is_selected(int x, int y) const override {
        calls.emplace_back(x, y);
        // Passing on the base's answer keeps the box behaving as a plain TextBox, so the recorded
        // calls are those of its real event handling.
        return TextBox::is_selected(x, y);
    }
};

// The counts pin down the order of the checks. A left press inside an inactive box passes the
// first test and ends there with one call; in an active box the same press fails it and is asked
// about again, which makes two.
TEST_F(TextBoxTest, EveryMouseEventIsHitTestedInTheOrderOfTheTwoTests) {
    // The first test asks is_selected first; when it fails as a whole, the
    // second asks again before it looks at the button.
    const struct {
        const char* name;
        bool active;
        event ev;
        int calls;
    } cases[] = {
        {"left press inside an inactive box: the first test acts", false, inside, 1},
        {"left press inside an active box", true, inside, 2},
        {"left press outside an active box: the second test acts", true, outside, 2},
        {"left press outside an inactive box", false, outside, 2},
        {"motion inside", false, mouse(60, 60, 0), 2},
        {"motion outside", true, mouse(300, 300, 0), 2},
        {"release inside", true, mouse(60, 60, -btn_left), 2},
        {"right press outside", true, mouse(300, 300, btn_right), 2},
        {"wheel inside", false, mouse(60, 60, btn_wheeldown), 2},
        {"a key", true, key('a'), 0},
        {"the timer", true, kit::timer_event(100), 0},
    };
    for (const auto& c : cases) {
        RecordingBox t(20, 50, 120, 30, "");
        if (c.active) t.handle(inside);
        // The press that activates the box is hit tested as well, so its entries are dropped
        // before the event under test.
        t.calls.clear();
        t.handle(c.ev);
        ASSERT_EQ(static_cast<int>(t.calls.size()), c.calls) << c.name;
        // For keys and the timer the list is empty and nothing is compared. For mouse events both
        // calls must get the event's own coordinates, unshifted.
        for (const auto& xy : t.calls)
            EXPECT_EQ(xy, std::make_pair(c.ev.pos_x, c.ev.pos_y)) << c.name << ": tested at the event's position";
    }
}

}  // namespace
