// The to-do example driven as a user would, with the keys and the mouse: two
// items typed and added, an empty entry added, the first item selected and
// deleted. The last frame shows the one item left, its count, the entry
// emptied and without its caret, and the focus marked on Delete.
#include <gtest/gtest.h>

#include "run_example.hpp"
#include "support.hpp"

using namespace support;

TEST(TodoExample, AddsTypedItemsDeletesTheSelectedOneAndCountsThem) {
    const int add_x = 260, entry_y = 35, row0_y = 75;
    kit::type("milk");           // the entry has the focus from the start
    kit::click(add_x, entry_y);  // Add gives it back to the entry
    kit::move(100, row0_y);      // the pointer passing over the list leaves it there
    kit::type("eggs");
    kit::key(genv::key_tab);                              // to Add
    kit::key(genv::key_enter);                            // added on the release
    kit::click(add_x, entry_y);                           // an empty entry adds nothing
    for (int i = 0; i < 3; ++i) kit::key(genv::key_tab);  // Add, Delete, the list
    kit::key(genv::key_home);                             // milk
    kit::key_press(genv::key_lshift);
    kit::key(genv::key_tab);  // back to Delete
    kit::key_release(genv::key_lshift);
    kit::key(genv::key_enter);
    ASSERT_EQ(extest::run(), 0);

    EXPECT_TRUE(text_drawn_as(21, 61, 378, 88, 22, 80, "eggs", selected_red)) << "the item left, selected";
    EXPECT_TRUE(pixel_is(21, 95, black)) << "no second row";
    EXPECT_TRUE(pixel_is(375, 65, selected_red)) << "no scroll track over the row";
    EXPECT_TRUE(text_drawn_as(20, 305, 120, 328, 22, 325, "Items: 1", black)) << "the count, with no trace of 2";
    EXPECT_TRUE(area_is(21, 21, 218, 48, black)) << "the entry, emptied, without a caret or a marker";
    EXPECT_TRUE(area_is(301, 21, 378, 21, pressed_red)) << "the marker's top on Delete";
    EXPECT_TRUE(area_is(301, 21, 301, 48, pressed_red)) << "the marker's left side on Delete";
    EXPECT_TRUE(area_is(355, 22, 377, 47, black)) << "Delete's face beside its caption, not pressed";
}
