// The converter example driven as a user would: its up button clicked, then
// the page keys. The last frame shows the value and its conversion alone.
#include <gtest/gtest.h>

#include "run_example.hpp"
#include "support.hpp"

using namespace support;

TEST(ConverterExample, TheConversionFollowsEveryChangeOfTheValue) {
    const int up_x = 92, up_y = 47, down_y = 62;
    kit::click(up_x, up_y);                                // 20 -> 21
    kit::click(up_x, up_y);                                // 22
    kit::click(up_x, down_y);                              // 21
    for (int i = 0; i < 4; ++i) kit::key(genv::key_pgdn);  // 11, 1, -9, -19
    kit::key(genv::key_up);                                // -18
    ASSERT_EQ(extest::run(), 0);

    // -18 C = -0.4 F: the tenths come out exact, the sign from the tenths.
    EXPECT_TRUE(text_drawn_as(21, 41, 84, 68, 22, 60, "-18", black)) << "the value";
    EXPECT_TRUE(text_drawn_as(105, 40, 359, 70, 112, 60, "= -0.4 Fahrenheit", black))
        << "the conversion, over nothing left from the earlier ones";
}
