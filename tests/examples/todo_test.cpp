// The to-do example driven as a user would: two items typed and added, the
// first selected and deleted. The last frame shows the one item left, its
// count, and an empty entry that is still active.
#include <gtest/gtest.h>

#include "run_example.hpp"
#include "support.hpp"

using namespace support;

TEST(TodoExample, AddsTypedItemsDeletesTheSelectedOneAndCountsThem) {
    const int entry_x = 60, entry_y = 35, add_x = 260, delete_x = 340, row0_y = 75;
    kit::click(entry_x, entry_y);
    kit::type("milk");
    kit::click(add_x, entry_y);
    kit::click(entry_x, entry_y);  // the keys go to the widget under the mouse
    kit::type("eggs");
    kit::click(add_x, entry_y);
    kit::click(add_x, entry_y);  // an empty entry adds nothing
    kit::click(100, row0_y);
    kit::click(delete_x, entry_y);
    ASSERT_EQ(extest::run(), 0);

    EXPECT_TRUE(text_drawn_as(21, 61, 378, 88, 22, 80, "eggs", selected_red)) << "the item left, selected";
    EXPECT_TRUE(pixel_is(21, 95, black)) << "no second row";
    EXPECT_TRUE(pixel_is(375, 65, selected_red)) << "no scroll track over the row";
    EXPECT_TRUE(text_drawn_as(20, 305, 120, 328, 22, 325, "Items: 1", black)) << "the count, with no trace of 2";
    EXPECT_TRUE(text_drawn_as(21, 21, 218, 48, 22, 40, "|", black)) << "the entry, emptied and still active";
}
