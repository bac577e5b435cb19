// The converter example driven as a user would: a key before any click, its
// buttons clicked, then the page keys. The last frame shows the value and its
// conversion alone, and the up-down marked as the focused widget.
#include <gtest/gtest.h>

#include "run_example.hpp"
#include "support.hpp"

using namespace support;

TEST(ConverterExample, TheConversionFollowsEveryChangeOfTheValue) {
    const int up_x = 92, up_y = 47, down_y = 62;
    kit::key(genv::key_up);                                // 20 -> 21: the up-down has the focus from the start
    kit::click(up_x, up_y);                                // 22
    kit::click(up_x, down_y);                              // 21
    for (int i = 0; i < 4; ++i) kit::key(genv::key_pgdn);  // 11, 1, -9, -19
    kit::key(genv::key_up);                                // -18
    ASSERT_EQ(extest::run(), 0);

    // -18 C = -0.4 F: the tenths come out exact, the sign from the tenths.
    EXPECT_TRUE(text_drawn_as(22, 42, 84, 67, 22, 60, "-18", black)) << "the value, inside the marker";
    EXPECT_TRUE(area_is(21, 41, 84, 41, pressed_red)) << "the marker's top";
    EXPECT_TRUE(area_is(21, 41, 21, 68, pressed_red)) << "the marker's left side";
    EXPECT_TRUE(text_drawn_as(105, 40, 359, 70, 112, 60, "= -0.4 Fahrenheit", black))
        << "the conversion, over nothing left from the earlier ones";
}
