// The base widget's hit test: strictly inside its rectangle, edges excluded.
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "widget.hpp"

namespace {

TEST(WidgetHitTest, OnlyPointsStrictlyInsideHit) {
    const Widget w(10, 20, 30, 40);
    const struct {
        int x, y;
        bool want;
    } cases[] = {
        {11, 21, true},  {39, 59, true},   // first and last pixel that hit
        {10, 30, false}, {40, 30, false},  // left column, column just past the right
        {20, 20, false}, {20, 60, false},  // top row, row just past the bottom
        {39, 60, false}, {40, 59, false},  // one past each way from the last hit
        {25, 40, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(w.is_selected(c.x, c.y), c.want)
            << "at (" << c.x << ", " << c.y << ") expected " << (c.want ? "a hit" : "a miss");
}

TEST(WidgetHitTest, SizesBelowTwoNeverHit) {
    const struct { int sx, sy; } sizes[] = {{0, 0}, {1, 1}, {1, 40}, {30, 1}, {-5, 10}, {10, -5}, {-5, -5}};
    for (const auto& s : sizes) {
        const Widget w(10, 20, s.sx, s.sy);
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 60; ++x)
                EXPECT_FALSE(w.is_selected(x, y))
                    << "size " << s.sx << " x " << s.sy << ": expected a miss at (" << x << ", " << y << "), got a hit";
    }
}

// A widget owned through the base is destroyed as what it is.
TEST(WidgetLifetime, DeletingThroughTheBaseRunsTheDerivedDestructor) {
    static_assert(std::has_virtual_destructor<Widget>::value, "Widget needs a virtual destructor");
    struct Counted : Widget {
        int& destroyed;
        Counted(int& d) : Widget(0, 0, 10, 10), destroyed(d) {}
        ~Counted() override { ++destroyed; }
    };
    int destroyed = 0;
    std::unique_ptr<Widget> w = std::make_unique<Counted>(destroyed);
    w.reset();
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
