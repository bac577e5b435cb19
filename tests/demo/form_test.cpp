// The demo form through its loop pass: what it shows, where the focus goes,
// which widget gets each event, and the two button actions.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "form_fixture.hpp"

using namespace genv;
using namespace demotest;

namespace {

// Feeds synthetic events to the demo form and checks the outcome through the focus, the spinners'
// values, the lists' items, the printed text and single pixels. Steps within a test build on one
// another: the focus, selection and scroll position left by one are the start of the next, so
// reordering them changes the expected values. The pixel checks use exact coordinates, so a change
// of layout, item count or thumb rounding shows up here too.
struct expected_pixel {
    int x, y;
    std::uint32_t rgb;
    const char* what;
};

// The checks are EXPECTs, so one wrong pixel does not hide the others, and the text in the table
// entry tells which part of the form was wrong.
void expect_pixels(const std::vector<expected_pixel>& want) {
    for (const expected_pixel& p : want) EXPECT_TRUE(pixel_is(p.x, p.y, p.rgb)) << p.what;
}

// The selected row of the first list box is the red one; every other row in view is black.
void expect_red_row_of_days(int red, int rows_in_view) {
    // Both arguments count slots from the top of the view, not items of the list. After a scroll
    // by one line, item 2 is in slot 1, so callers must pass the slot. One pixel stands for each
    // row.
    for (int i = 0; i < rows_in_view; ++i)
        EXPECT_TRUE(pixel_is(days_row(i).x, days_row(i).y, i == red ? selected_red : black)) << "row slot " << i;
}

TEST_F(DemoForm, FirstPassDrawsTheWholeFormInItsStartState) {
    // The form draws as part of handling an event, so one is needed before pixels can be read. A
    // motion over no widget gives that pass without setting a focus.
    send(motion(empty_spot));
    EXPECT_EQ(focus, no_focus);
    EXPECT_EQ(num1->getValue(), 5);
    EXPECT_EQ(num2->getValue(), -20);
    EXPECT_EQ(items(list1), days_months);
    EXPECT_EQ(items(list2), girl_names);
    EXPECT_EQ(printed, "");

    // Most parts are pinned by opposite corners, which fixes both place and size: the text box
    // frame runs from 20 to 139 across, its face from 21 to 138. The first list's thumb covers
    // rows 11 to 87, which is 210 * 7 / 19 = 77 rows for 7 of 19 items in view.
    expect_pixels({
        {20, 50, white, "text box frame"},
        {139, 79, white, "text box frame"},
        {21, 51, black, "text box face"},
        {138, 78, black, "text box face"},
        {150, 50, white, "add button frame"},
        {209, 79, white, "add button frame"},
        {151, 51, black, "add button face"},
        {208, 78, black, "add button face"},
        {220, 50, white, "delete button frame"},
        {279, 79, white, "delete button frame"},
        {221, 51, black, "delete button face"},
        {278, 78, black, "delete button face"},
        {20, 90, white, "first spinner frame"},
        {21, 91, black, "first spinner face"},
        {65, 105, chevron, "first spinner chevrons, common start"},
        {73, 90, chevron, "first spinner up chevron tip"},
        {80, 105, chevron, "first spinner chevrons, common end"},
        {73, 120, chevron, "first spinner down chevron tip"},
        {65, 145, chevron, "second spinner chevrons, common start"},
        {73, 130, chevron, "second spinner up chevron tip"},
        {80, 145, chevron, "second spinner chevrons, common end"},
        {73, 160, chevron, "second spinner down chevron tip"},
        {300, 10, white, "first list frame"},
        {301, 11, selected_red, "first list, selected row 0"},
        {489, 38, selected_red, "first list, selected row 0"},
        {400, 39, white, "first list, line under row 0"},
        {400, 40, white, "first list, line under row 0"},
        {400, 41, black, "first list, row 1"},
        {491, 11, black, "first list thumb, top"},
        {498, 87, black, "first list thumb, bottom"},
        {495, 88, white, "first list track below the thumb"},
        {495, 10, white, "first list track above the thumb"},
        {490, 50, white, "first list track, left"},
        {499, 50, white, "first list track, right"},
        {300, 250, white, "second list frame"},
        {301, 251, selected_red, "second list, selected row 0"},
        {541, 251, black, "second list thumb, top"},
        {548, 343, black, "second list thumb, bottom"},
        {545, 344, white, "second list track below the thumb"},
    });
}

TEST_F(DemoForm, FocusGoesToTheLastWidgetHitAndAMissKeepsIt) {
    // The rows are one running sequence, not separate cases: where an event misses, the expected
    // focus is the one an earlier row set. A new row in the middle can change what the rows after
    // it must expect.
    const struct {
        event ev;
        int focus;
        const char* what;
    } steps[] = {
        {motion(empty_spot), no_focus, "a miss before any focus leaves none"},
        {motion({40, 25}), no_focus, "over the heading's text: labels are 0 x 0"},
        {motion(on_text_box), text_box, "plain motion moves the focus"},
        {motion({150, 95}), text_box, "over a caption's text: the focus stays"},
        {press(empty_spot), text_box, "a press on no widget keeps the focus"},
        {release(spin1_field), spin1, "a release moves the focus"},
        {motion(spin2_field), spin2, "motion"},
        {press(on_days, btn_right), days, "a press of any button"},
        {motion({20, 60}), days, "the text box's left column is outside it"},
        {motion({21, 60}), text_box, "one column further is inside"},
        {motion(on_names), names, "second list box"},
        {motion(on_del), del_button, "delete button"},
        {motion(on_add), add_button, "add button"},
        {motion({100, 260}), add_button, "over the F1 hint: the focus stays"},
        {key(key_f2), add_button, "keys never move the focus"},
        {press({300, 100}), add_button, "the list box's left column is outside it"},
    };
    for (const auto& s : steps) {
        send(s.ev);
        EXPECT_EQ(focus, s.focus) << s.what << " (event at " << s.ev.pos_x << ", " << s.ev.pos_y << ")";
    }
}

TEST_F(DemoForm, EventsBeforeAnyFocusReachNoWidget) {
    send(motion(empty_spot));
    type(key_up);
    type(key_pgup);
    type(key_down);
    type(key_pgdn);
    type('a');
    // A turn of the wheel arrives as a press and a release of a wheel button, here at a spot
    // outside the widgets.
    send({press(empty_spot, btn_wheeldown), release(empty_spot, btn_wheeldown)});

    EXPECT_EQ(focus, no_focus);
    EXPECT_EQ(num1->getValue(), 5);
    EXPECT_EQ(num2->getValue(), -20);
    EXPECT_EQ(printed, "");
    expect_red_row_of_days(0, 7);
    // The unscrolled thumb covers rows 11 to 87. One line of scroll would move it 11 pixels down,
    // turning row 11 white and row 88 black, so these two pixels catch it.
    EXPECT_TRUE(pixel_is(495, 11, black)) << "the first list did not scroll";
    EXPECT_TRUE(pixel_is(495, 88, white)) << "the first list did not scroll";
    EXPECT_TRUE(pixel_is(400, 265, selected_red)) << "second list, selection on row 0";
}

TEST_F(DemoForm, EventsGoToTheFocusedWidgetOnly) {
    send(motion(spin1_field));
    type(key_up);
    EXPECT_EQ(num1->getValue(), 6);
    EXPECT_EQ(num2->getValue(), -20);
    expect_red_row_of_days(0, 7);

    send(motion(on_days));
    type(key_down);
    EXPECT_EQ(num1->getValue(), 6) << "the spinner lost the focus to the list";
    expect_red_row_of_days(1, 7);

    // Off every widget the list keeps the focus and gets the keys and the wheel.
    send(motion(empty_spot));
    type(key_down);
    expect_red_row_of_days(2, 7);
    // The wheel moves the view and leaves the selection on item 2. With item 1 now at the top,
    // that item shows in slot 1, which the row check below expects.
    send({press(empty_spot, btn_wheeldown), release(empty_spot, btn_wheeldown)});
    // A line is 210 / 19 = 11 pixels in whole numbers, so the 77-row thumb goes from rows 11 to 87
    // to rows 22 to 98. The four pixels hold both of its ends.
    EXPECT_TRUE(pixel_is(495, 21, white)) << "thumb one line (11 pixels) lower";
    EXPECT_TRUE(pixel_is(495, 22, black)) << "thumb one line (11 pixels) lower";
    EXPECT_TRUE(pixel_is(495, 98, black)) << "thumb one line (11 pixels) lower";
    EXPECT_TRUE(pixel_is(495, 99, white)) << "thumb one line (11 pixels) lower";
    expect_red_row_of_days(1, 7);

    send(motion(spin2_field));
    // Page up adds 10, from -20 to -10, where the up key above added 1.
    type(key_pgup);
    EXPECT_EQ(num2->getValue(), -10);
    EXPECT_EQ(num1->getValue(), 6);
    EXPECT_TRUE(pixel_is(400, 265, selected_red)) << "the second list never had the focus";
    EXPECT_TRUE(pixel_is(545, 251, black)) << "the second list never scrolled";
    EXPECT_EQ(printed, "");
}

TEST_F(DemoForm, AddAppendsTheTypedTextWithoutTheMarker) {
    // The click, not just the pointer's motion, makes the box ready to take text, so it has to
    // come before the typing.
    click(on_text_box);
    type('a');
    type('b');
    // A character above ASCII, which must reach the list as the single byte F5.
    type(0xF5);
    click(on_add, 2);

    std::vector<std::string> want = days_months;
    want.push_back("ab\xF5");
    want.push_back("ab\xF5");
    EXPECT_EQ(items(list1), want) << "the same text appended twice";
    EXPECT_EQ(items(list2), girl_names);
    EXPECT_EQ(entry->getIncludedText(), "ab\xF5") << "the box is neither cleared nor deactivated";
    EXPECT_EQ(focus, add_button);
    EXPECT_EQ(printed, "");
    // The view and the selection stay; the thumb shrinks to 210 * 7 / 21 = 70 rows.
    expect_red_row_of_days(0, 7);
    // The thumb still starts at row 11, so 70 rows end at row 80.
    EXPECT_TRUE(pixel_is(495, 80, black)) << "thumb, last row";
    EXPECT_TRUE(pixel_is(495, 81, white)) << "track under the shorter thumb";
}

TEST_F(DemoForm, AddFromAnEmptyBoxAppendsAnEmptyItem) {
    for (const bool activated : {false, true}) {
        SCOPED_TRACE(activated ? "box clicked, marker only" : "box never clicked");
        // A fresh form for each round, or the second would still hold the empty item the first one
        // added.
        build();
        if (activated) click(on_text_box);
        click(on_add);
        std::vector<std::string> want = days_months;
        want.push_back("");
        EXPECT_EQ(items(list1), want);
    }
}

TEST_F(DemoForm, DeleteRemovesTheSelectedItemAndPrintsTheNewSelection) {
    // The click selects item 2, and the selection outlasts the focus moving to the delete button.
    click(days_row(2));
    click(on_del);

    std::vector<std::string> want = days_months;
    want.erase(want.begin() + 2);
    EXPECT_EQ(items(list1), want);
    EXPECT_EQ(items(list2), girl_names) << "the delete action works on the first list only";
    // The number is the index selected after the removal. The item that was at 3 has moved up to
    // 2, so the index stays the same.
    EXPECT_EQ(printed, "2\n");
    expect_red_row_of_days(2, 7);
}

TEST_F(DemoForm, DeletingTheLastItemSelectsTheNewLastAndPullsTheViewUp) {
    send(motion(on_days));
    // The motion gave the list the focus without selecting a row, so 18 steps from item 0 reach
    // item 18, the last of 19.
    type(key_down, 18);
    click(on_del);

    const std::vector<std::string> want(days_months.begin(), days_months.end() - 1);
    EXPECT_EQ(items(list1), want);
    EXPECT_EQ(printed, "17\n");
    // items 11 to 17 in view, "November" selected in the bottom row; the
    // thumb starts 11 * (210 / 18) rows down and is 210 * 7 / 18 rows high
    expect_red_row_of_days(6, 7);
    // In whole numbers the thumb starts 11 * 11 = 121 rows below row 11, at 132, and is 1470 / 18
    // = 81 rows high, so it ends at row 212.
    EXPECT_TRUE(pixel_is(495, 131, white)) << "track above the thumb";
    EXPECT_TRUE(pixel_is(495, 132, black)) << "thumb, first row";
    EXPECT_TRUE(pixel_is(495, 212, black)) << "thumb, last row";
    EXPECT_TRUE(pixel_is(495, 213, white)) << "track below the thumb";
}

TEST_F(DemoForm, DeletingEveryItemEmptiesTheListAndAFurtherDeleteDoesNothing) {
    // The selection starts on item 0 and stays there as the next item moves up, so 19 deletes
    // empty the list. The last one prints 0 as well, although nothing is left to select.
    click(on_del, 19);
    std::string zeros;
    for (int i = 0; i < 19; ++i) zeros += "0\n";
    EXPECT_EQ(printed, zeros);
    EXPECT_EQ(list1->getContainerSize(), 0u);

    click(on_del);
    EXPECT_EQ(printed, zeros) << "deleting from an empty list prints nothing";
    EXPECT_EQ(list1->getContainerSize(), 0u);
    EXPECT_TRUE(pixel_is(days_row(0).x, days_row(0).y, black)) << "an empty list shows no rows";
    EXPECT_TRUE(pixel_is(495, 50, black)) << "an empty list shows no scroll track";

    // The text box was never used, so this adds an empty string. It also shows that an emptied
    // list still takes items and has a valid selection.
    click(on_add);
    EXPECT_EQ(items(list1), std::vector<std::string>{""});
    EXPECT_TRUE(pixel_is(days_row(0).x, days_row(0).y, selected_red)) << "the one new item is the selected one";
}

TEST_F(DemoForm, AButtonFaceIsRedFromThePressUntilItsNextEvent) {
    // The release is held back, because the pressed colour lasts only until the button gets
    // another event.
    send({motion(on_add), press(on_add)});
    EXPECT_TRUE(pixel_is(151, 51, pressed_red)) << "add button just pressed";
    EXPECT_TRUE(pixel_is(208, 78, pressed_red)) << "add button just pressed";
    EXPECT_TRUE(pixel_is(221, 51, black)) << "delete button untouched";
    send(release(on_add));
    EXPECT_TRUE(pixel_is(151, 51, black)) << "add button after the release";

    send({motion(on_del), press(on_del)});
    EXPECT_TRUE(pixel_is(221, 51, pressed_red)) << "delete button just pressed";
    EXPECT_TRUE(pixel_is(278, 78, pressed_red)) << "delete button just pressed";
    // The focus moves on and the button is told nothing: it stays red.
    send(motion(spin1_field));
    EXPECT_TRUE(pixel_is(221, 51, pressed_red)) << "delete button after the focus left it";
    // Coming back over the button gives it the focus and thus an event, which clears the red
    // without any release.
    send(motion(on_del));
    EXPECT_TRUE(pixel_is(221, 51, black)) << "delete button after its next event";
    // One line only: the press alone ran the delete, and the later motion did not run it again.
    // The add button printed nothing.
    EXPECT_EQ(printed, "0\n");
}

}  // namespace
