// Label: white text from (x + 2, y + 20), one 8 x 17 cell per byte, line feeds
// 17 rows lower at the same column, nothing else painted.
#include <gtest/gtest.h>

#include <string>

#include "label.hpp"
#include "support.hpp"

using namespace support;

namespace {

class LabelTest : public Screen {};

// The whole window is what the text command alone paints from (x, baseline):
// the label adds no frame and no background.
::testing::AssertionResult window_shows_text(int x, int baseline, const std::string& s) {
    return text_drawn_as(0, 0, 599, 599, x, baseline, s, backdrop);
}

TEST_F(LabelTest, OneLineStartsTwoRightAndTwentyBelowTheCorner) {
    Label l(20, 10, 0, 0, "Ab");
    l.draw();
    EXPECT_EQ(inked_cells(22, 30), 2) << "cells of \"Ab\" from (22, 30)";
    EXPECT_TRUE(window_shows_text(22, 30, "Ab"));
}

TEST_F(LabelTest, LineFeedStartsSeventeenRowsLowerAtTheSameColumn) {
    // The spaces beside the line feed are cells of their own, blank ones.
    Label l(100, 80, 0, 0, "ab \n cd");
    l.draw();
    EXPECT_EQ(inked_cells(102, 100), 2) << "first line from (102, 100)";
    EXPECT_TRUE(area_is(118, 87, 125, 103, backdrop)) << "the trailing space";
    EXPECT_TRUE(area_is(102, 104, 109, 120, backdrop)) << "the leading space of the second line";
    EXPECT_EQ(inked_cells(110, 117), 2) << "\"cd\" from (110, 117)";
    EXPECT_TRUE(window_shows_text(102, 100, "ab \n cd"));
}

TEST_F(LabelTest, AnAccentedByteTakesOneCell) {
    Label l(20, 10, 0, 0, "\xE9x");
    l.draw();
    EXPECT_EQ(inked_cells(22, 30), 2) << "cells of e-acute and x from (22, 30)";
    EXPECT_TRUE(window_shows_text(22, 30, "\xE9x"));
}

TEST_F(LabelTest, EmptyTextPaintsNothing) {
    Label l(20, 10, 100, 40, "");
    l.draw();
    EXPECT_TRUE(area_is(0, 0, 599, 599, backdrop));
}

TEST_F(LabelTest, SetTextChangesWhatIsDrawnAndGetTextReadsIt) {
    Label l(20, 10, 0, 0, "Items: 0");
    EXPECT_EQ(l.getText(), "Items: 0");
    const Label& c = l;
    l.setText("Items: 12\nnext");
    EXPECT_EQ(c.getText(), "Items: 12\nnext");
    l.draw();
    EXPECT_TRUE(window_shows_text(22, 30, "Items: 12\nnext"));
    l.setText("");
    EXPECT_EQ(l.getText(), "");
}

TEST_F(LabelTest, WithoutABackgroundAChangedTextIsDrawnOverTheOld) {
    // The documented look: nothing is cleared, so the old ninth cell stays.
    Label l(20, 10, 0, 0, "Items: 10");
    l.draw();
    l.setText("Items: 9");
    l.draw();
    EXPECT_TRUE(has_colour(86, 17, 93, 33, white)) << "the old ninth cell, columns 86..93";
}

TEST_F(LabelTest, ABackgroundCoversEveryTextTheLabelHasShown) {
    Label l(20, 10, 0, 0, "Items: 10");
    l.setBackground(0, 0, 0);
    l.draw();
    // Columns 20 .. 22 + 9 * 8 + 1, rows 10 .. 30 + 3 (the cell's last row).
    EXPECT_TRUE(text_drawn_as(20, 10, 95, 33, 22, 30, "Items: 10", black));
    EXPECT_TRUE(area_is(96, 10, 96, 33, backdrop)) << "right of the background";
    EXPECT_TRUE(area_is(20, 34, 95, 34, backdrop)) << "below the background";

    l.setText("Items: 9");
    l.draw();
    EXPECT_TRUE(area_is(86, 17, 93, 33, black)) << "the old ninth cell is covered";
    EXPECT_TRUE(text_drawn_as(20, 10, 95, 33, 22, 30, "Items: 9", black));

    // Two lines: the background reaches the second line's cells.
    l.setText("a\nb");
    l.draw();
    EXPECT_TRUE(text_drawn_as(20, 10, 95, 50, 22, 30, "a\nb", black));
    EXPECT_TRUE(area_is(20, 51, 95, 51, backdrop));
}

TEST_F(LabelTest, ABackgroundStopsAtTheWindowEdge) {
    Label l(590, 580, 0, 0, "abcdef");
    l.setBackground(0, 0, 0);
    l.draw();
    EXPECT_TRUE(area_is(590, 580, 599, 599, black)) << "the part of the background inside the window";
    EXPECT_TRUE(pixel_is(589, 590, backdrop));
}

}  // namespace
