// Closing the window ends input for good.
#include <SDL.h>
#include <gtest/gtest.h>

#include "graphics.hpp"

using namespace genv;

namespace {

TEST(Quit, EndsInputAndLaterWaitsReturnAtOnce) {
    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_Event k{};
    k.key.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_a;
    k.key.keysym.unicode = 'a';
    // The key before the quit must still arrive, the one after it must not. SDL_PushEvent copies
    // the record into the queue, so k can be pushed again.
    ASSERT_EQ(SDL_PushEvent(&k), 0);
    ASSERT_EQ(SDL_PushEvent(&q), 0);
    ASSERT_EQ(SDL_PushEvent(&k), 0);

    event ev;
    EXPECT_TRUE(gin >> ev);
    EXPECT_EQ(ev.keycode, 'a');
    EXPECT_FALSE(gin >> ev) << "the quit ends input";
    EXPECT_FALSE(gin);
    // Non-zero fields go in first, so the zero sum below shows that the failed read cleared the
    // record and did not just leave it alone.
    ev = {1, 2, 3, 4, 5, 6};
    const Uint32 before = SDL_GetTicks();
    EXPECT_FALSE(gin >> ev);
    EXPECT_LT(SDL_GetTicks() - before, 1000u) << "no waiting once input has ended";
    EXPECT_EQ(ev.keycode + ev.pos_x + ev.pos_y + ev.button + ev.time + ev.type, 0) << "a blank record";
    EXPECT_EQ(ev.type, 0);
    // the key pushed after the quit is never handed out, nor are later ones
    ASSERT_EQ(SDL_PushEvent(&k), 0);
    // poll_event must blank the record too, just as >> does.
    ev = {1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(gin.poll_event(ev));
    EXPECT_EQ(ev.keycode + ev.pos_x + ev.pos_y + ev.button + ev.time + ev.type, 0) << "a blank record";
    EXPECT_FALSE(gin >> ev);
    EXPECT_EQ(ev.type, 0);
}

}  // namespace
