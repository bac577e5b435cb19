// What the wait asks of SDL per event: one pump per wake-up, however many
// events that wake-up brings, and a look at SDL's queue before and after
// it, never one per event. The link wraps SDL_PumpEvents and SDL_PeepEvents
// to count the calls that the library makes.
#include <SDL.h>
#include <gtest/gtest.h>

#include "graphics.hpp"
#include "platform.hpp"
#include "support.hpp"

namespace {
long pumps = 0, peeks = 0;
}

extern "C" void __real_SDL_PumpEvents(void);
extern "C" int __real_SDL_PeepEvents(SDL_Event* events, int numevents, SDL_eventaction action, Uint32 mask);

extern "C" void __wrap_SDL_PumpEvents(void) {
    ++pumps;
    __real_SDL_PumpEvents();
}

extern "C" int __wrap_SDL_PeepEvents(SDL_Event* events, int numevents, SDL_eventaction action, Uint32 mask) {
    ++peeks;
    return __real_SDL_PeepEvents(events, numevents, action, mask);
}

using namespace genv;

namespace {

TEST(WaitCalls, OnePumpPerWakeUpAndNoQueueCallPerEvent) {
    struct row {
        const char* what;
        int events;
        bool poll;  // taken with poll_event rather than wait_event
    } rows[] = {{"one event", 1, false}, {"a hundred events", 100, false}, {"a hundred events polled", 100, true}};
    // A window, so that a wait that finds nothing would sleep (without one,
    // and with nothing else that could bring an event, it fails at once).
    ASSERT_TRUE(gout.open(64, 64, false));
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        event ev;
        while (gin.poll_event(ev)) {
        }
        for (int i = 0; i < r.events; ++i) {
            SDL_Event e = sdlev::motion(static_cast<Uint16>(i), 1, 0);
            ASSERT_EQ(__real_SDL_PeepEvents(&e, 1, SDL_ADDEVENT, 0), 1);
        }
        // A wait pumps before its first sleep unless the system tells that
        // nothing can have come since the last pump (X11 tells it only with
        // a connection, which the dummy driver has none of; Windows' sleep
        // sees what came before it); a poll always pumps.
        const int first_pumps = r.poll || !detail::quiet_since_pump() ? 1 : 0;
        pumps = peeks = 0;
        for (int i = 0; i < r.events; ++i) {
            if (r.poll)
                ASSERT_TRUE(gin.poll_event(ev));
            else
                gin >> ev;
            ASSERT_EQ(ev.pos_x, i);
        }
        EXPECT_EQ(pumps, first_pumps) << "pumps for " << r.events << " events that came at once";
        // SDL's queue is read in batches of 32, before and after the pump
        EXPECT_LE(peeks, 2 + (r.events + 31) / 32) << "looks at SDL's queue for " << r.events << " events";
        EXPECT_FALSE(gin.poll_event(ev));
        EXPECT_EQ(pumps, first_pumps + 1) << "a poll with nothing queued pumps once";
    }
}

}  // namespace
