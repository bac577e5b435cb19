// TextBox: activation by a left press inside, deactivation by one outside,
// typing and backspace at the end of the text, the width limit, and the text
// read back with and without the marker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen.hpp"
#include "textbox.hpp"

using namespace wt;
using namespace genv;

namespace {

// The demo form's text box: columns 20..139, rows 50..79; text cells from
// column 22 on the baseline 70.
class TextBoxTest : public Screen {
protected:
    // Glyph cells drawn: the text's length, plus one while the marker shows.
    static int drawn_cells(const TextBox& t) {
        clear();
        t.draw();
        return inked_cells(22, 70);
    }
};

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
    EXPECT_TRUE(area_is(38, 51, 138, 78, black)) << "face right of the text";
    EXPECT_TRUE(area_is(21, 51, 37, 56, black)) << "face above the text";
    EXPECT_TRUE(area_is(21, 51, 21, 78, black)) << "face left of the text";
    EXPECT_TRUE(text_drawn_as(21, 51, 138, 78, 22, 70, "ab", black));

    // Active, the marker is drawn as the text's last character.
    t.handle(inside);
    clear();
    t.draw();
    EXPECT_TRUE(text_drawn_as(21, 51, 138, 78, 22, 70, "ab|", black));
}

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
        TextBox t(20, 50, 120, 30, c.initial);
        for (auto ev : c.events) t.handle(ev);
        EXPECT_EQ(t.getIncludedText(), c.text) << c.name;
        EXPECT_EQ(drawn_cells(t), c.cells) << c.name << ": cells drawn from (22, 70)";
    }
}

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
    twenty.insert(twenty.end(), 20, key('a'));
    std::vector<event> then_edit = twenty;
    then_edit.insert(then_edit.end(), {key(key_backspace), key('b')});

    const struct {
        const char* name;
        int width;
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

}  // namespace
