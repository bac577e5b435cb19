// The converter example driven as a user would: its up button clicked, then
// the page keys. The last frame shows the value and its conversion alone.
#include <gtest/gtest.h>

#include "run_example.hpp"
#include "screen.hpp"

using namespace wt;

TEST(ConverterExample, TheConversionFollowsEveryChangeOfTheValue) {
    const int up_x = 92, up_y = 47, down_y = 62;
    extest::Script s;
    s.click(up_x, up_y);                                 // 20 -> 21
    s.click(up_x, up_y);                                 // 22
    s.click(up_x, down_y);                               // 21
    for (int i = 0; i < 4; ++i) s.press(SDLK_PAGEDOWN);  // 11, 1, -9, -19
    s.press(SDLK_UP);                                    // -18
    ASSERT_EQ(s.run(), 0);

    // -18 C = -0.4 F: the tenths come out exact, the sign from the tenths.
    EXPECT_TRUE(text_drawn_as(21, 41, 84, 68, 22, 60, "-18", black)) << "the value";
    EXPECT_TRUE(text_drawn_as(105, 40, 359, 70, 112, 60, "= -0.4 Fahrenheit", black))
        << "the conversion, over nothing left from the earlier ones";
}
