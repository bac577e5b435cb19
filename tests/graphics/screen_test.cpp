// The window: opening, flipping, caption, cursor and pointer warps.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "graphics.hpp"
#include "support.hpp"

using namespace genv;
using namespace support;

namespace {

TEST(Screen, OpensTheWindowWithThePenAtItsCentre) {
    ASSERT_TRUE(gout.open(600, 600, false));
    EXPECT_EQ(gout.width(), 600);
    EXPECT_EQ(gout.height(), 600);
    EXPECT_EQ(gout.x(), 300);
    EXPECT_EQ(gout.y(), 300);
    const SDL_Surface* s = SDL_GetVideoSurface();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->format->BitsPerPixel, 32);
    EXPECT_FALSE(s->flags & SDL_FULLSCREEN);
    // a second open sets a new mode and recentres the pen
    ASSERT_TRUE(gout.open(101, 51, false));
    EXPECT_EQ(gout.x(), 50);
    EXPECT_EQ(gout.y(), 25);
    ASSERT_TRUE(gout.open(600, 600, false));
}

TEST(Screen, RefreshShowsTheFrameAndKeepsItsPixels) {
    ASSERT_TRUE(gout.open(600, 600, false));
    gout << move_to(10, 10) << color(255, 0, 0) << box(5, 3) << refresh;
    EXPECT_TRUE(pixel_is(gout, 14, 12, 0xFF0000));
    EXPECT_EQ(gout.x(), 14);
    // drawing after the flip goes on where the pen is
    gout << box(2, 2) << refresh;
    EXPECT_TRUE(pixel_is(gout, 15, 13, 0xFF0000));
}

TEST(Screen, Caption) {
    gout.set_title("Velorinth \xE1");
    char* title = nullptr;
    char* icon = nullptr;
    SDL_WM_GetCaption(&title, &icon);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(std::string(title), "Velorinth \xE1");
    EXPECT_EQ(icon, nullptr) << "the icon caption is not set";
}

TEST(Screen, CursorVisibility) {
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), 1) << "visible after start-up";
    gout.showmouse(false);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), 0);
    gout.showmouse(true);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), 1);
}

// The dummy driver moves the pointer itself and reports the motion.
TEST(Screen, MovemouseCutsToSixteenBits) {
    ASSERT_TRUE(gout.open(600, 600, false));
    gout.movemouse(65536 + 40, 50);
    event ev;
    gin >> ev;
    EXPECT_EQ(ev.type, ev_mouse);
    EXPECT_EQ(ev.button, 0);
    EXPECT_EQ(ev.pos_x, 40);
    EXPECT_EQ(ev.pos_y, 50);
}

}  // namespace
