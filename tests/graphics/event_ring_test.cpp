// The wait's own queue under bursts from the window system: every event of
// a burst comes out in order, the queue gives its memory back once a big
// burst has been read, and a quit after that still ends input in its place.
//
// The link wraps SDL_PumpEvents: a pump that the test arms brings a burst,
// each event handed to SDL's event filter as SDL does with what it reads
// from the window system, and queued by SDL where the filter lets it through.
// Until that pump the window system holds the burst where a sleeping wait
// sees it come: on Windows a message in the thread's queue, which the pump
// takes (the wait sleeps there without pumping first); the dummy driver
// under X11 has no connection to sleep on, so a wait pumps before it sleeps.
#include <SDL.h>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <cstddef>
#include <string>

#include "graphics.hpp"
#include "support.hpp"
#include "wait.hpp"

namespace {
int burst = 0;           // events the next pump brings
bool with_quit = false;  // and a window close right after them
}  // namespace

extern "C" void __real_SDL_PumpEvents(void);

extern "C" void __wrap_SDL_PumpEvents(void) {
    __real_SDL_PumpEvents();
#ifdef _WIN32
    MSG m;
    while (PeekMessageW(&m, nullptr, WM_APP, WM_APP, PM_REMOVE)) {
    }
#endif
    const SDL_EventFilter filter = SDL_GetEventFilter();
    const auto arrive = [filter](SDL_Event e) {
        if (!filter || filter(&e)) SDL_PeepEvents(&e, 1, SDL_ADDEVENT, 0);
    };
    for (int i = 0; i < burst; ++i)
        arrive(sdlev::motion(static_cast<Uint16>(i % 500), static_cast<Uint16>(i / 500), 0));
    if (burst > 0 && with_quit) {
        SDL_Event q{};
        q.type = SDL_QUIT;
        arrive(q);
    }
    burst = 0;
    with_quit = false;
}

using namespace genv;

namespace {

// The next pump brings n events, and a window close after them.
void arm_burst(int n, bool quit = false) {
    burst = n;
    with_quit = quit;
#ifdef _WIN32
    MSG m;
    PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, made where it is not yet
    PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
#endif
}

// "" when the next n events are the motions of a burst, in order.
std::string read_burst(int n, bool poll) {
    for (int i = 0; i < n; ++i) {
        event ev;
        const bool got = poll ? gin.poll_event(ev) : static_cast<bool>(gin >> ev);
        if (!got || ev.type != ev_mouse || ev.pos_x != i % 500 || ev.pos_y != i / 500)
            return "event " + std::to_string(i) + " of " + std::to_string(n) + ": got " + kit::describe(ev);
    }
    return "";
}

std::size_t capacity_at_sleep = 0;

// Right before the wait sleeps: notes the queue's room and ends the sleep with a key.
void note_and_wake(int) {
    capacity_at_sleep = detail::event_ring_capacity();
    SDL_Event k = sdlev::key(SDL_KEYDOWN, SDLK_z, 'z');
    SDL_PeepEvents(&k, 1, SDL_ADDEVENT, 0);
    gin.wake();
}

class EventRing : public ::testing::Test {
protected:
    void SetUp() override {
        event ev;
        while (gin.poll_event(ev)) {
        }
        start = detail::event_ring_capacity();
    }
    void TearDown() override { detail::before_sleep = nullptr; }
    std::size_t start = 0;
};

TEST_F(EventRing, ABigBurstIsReadInOrderAndItsRoomGivenBack) {
    struct row {
        const char* what;
        int events;
        bool poll;  // read with poll_event, else with wait_event
    } rows[] = {
        {"a burst of 200000 read with poll_event", 200000, true},
        {"a burst of 200000 read with wait_event", 200000, false},
        {"a second such burst", 200000, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        arm_burst(r.events);
        EXPECT_EQ(read_burst(r.events, r.poll), "");
        if (r.poll) {
            event ev;
            EXPECT_FALSE(gin.poll_event(ev)) << "nothing after the burst";
            EXPECT_EQ(detail::event_ring_capacity(), start) << "room for events after the burst was read";
        } else {
            capacity_at_sleep = 0;
            detail::before_sleep = note_and_wake;
            event ev;
            gin >> ev;
            detail::before_sleep = nullptr;
            EXPECT_EQ(ev.keycode, 'z') << "got " << kit::describe(ev);
            EXPECT_EQ(capacity_at_sleep, start) << "room for events when the wait slept after the burst";
        }
        // the queue goes on working at its old size
        for (int i = 0; i < 3; ++i) {
            SDL_Event e = sdlev::motion(static_cast<Uint16>(i), 0, 0);
            ASSERT_EQ(SDL_PushEvent(&e), 0);
        }
        EXPECT_EQ(read_burst(3, true), "");
    }
}

// A burst of a few thousand events keeps its room, so that the next one
// like it allocates nothing.
TEST_F(EventRing, ASmallBurstKeepsItsRoom) {
    arm_burst(3000);
    EXPECT_EQ(read_burst(3000, true), "");
    event ev;
    EXPECT_FALSE(gin.poll_event(ev));
    const std::size_t after = detail::event_ring_capacity();
    EXPECT_GE(after, 3000u);
    arm_burst(3000);
    EXPECT_EQ(read_burst(3000, true), "");
    EXPECT_EQ(detail::event_ring_capacity(), after);
}

// A window close behind a burst that came after the queue gave its room
// back ends input right after the burst's events.
TEST_F(EventRing, AQuitAfterTheQueueShrankComesInItsPlace) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            arm_burst(100000);
            std::string why = read_burst(100000, true);
            event ev;
            if (why.empty() && gin.poll_event(ev)) why = "an event after the first burst";
            if (why.empty() && detail::event_ring_capacity() != start) why = "the queue kept its room";
            arm_burst(50, true);
            if (why.empty()) why = read_burst(50, true);
            if (why.empty() && gin.poll_event(ev)) why = "an event after the quit: " + kit::describe(ev);
            if (why.empty() && gin) why = "input goes on after the quit";
            std::fprintf(stderr, "%s\n", why.empty() ? "held" : why.c_str());
            std::_Exit(why.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "held");
}

}  // namespace
