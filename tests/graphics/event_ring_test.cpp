// The wait's own queue under bursts from the window system: every event of
// a burst that may not be merged comes out in order, the queue gives its
// memory back once a big burst has been read, and a quit after that still
// ends input in its place. A long burst of pointer motions waits in bounded
// room: runs of motions with the same buttons held are joined into their
// newest position, and every other event keeps its place among them.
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
#include <utility>
#include <vector>

#include "event_ring.hpp"
#include "graphics.hpp"
#include "support.hpp"
#include "wait.hpp"

namespace {
std::vector<SDL_Event> arriving;    // what the next pump brings
bool with_quit = false;             // and a window close right after it
std::vector<SDL_Event> after_quit;  // and then these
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
    for (const SDL_Event& e : arriving) arrive(e);
    if (with_quit) {
        SDL_Event q{};
        q.type = SDL_QUIT;
        arrive(q);
        for (const SDL_Event& e : after_quit) arrive(e);
    }
    arriving.clear();
    with_quit = false;
    after_quit.clear();
}

using namespace genv;

namespace {

// ---- Bursts ---------------------------------------------------------------------
//
// Motion i of a burst goes to (i % 500, i / 500), a place no other motion of
// the burst goes to, so every motion handed out tells which one it is.

SDL_Event motion_at(long i, Uint8 held) {
    return sdlev::motion(static_cast<Uint16>(i % 500), static_cast<Uint16>(i / 500), held);
}

// n motions with the same buttons held.
std::vector<SDL_Event> motions(long n, Uint8 held = 0) {
    std::vector<SDL_Event> b;
    b.reserve(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) b.push_back(motion_at(i, held));
    return b;
}

// n motions whose buttons change at every one: none may be joined to the next.
std::vector<SDL_Event> motions_changing_buttons(long n) {
    std::vector<SDL_Event> b;
    b.reserve(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) b.push_back(motion_at(i, i % 2 ? SDL_BUTTON_LMASK : 0));
    return b;
}

// Other event k of a burst: a key press, a left press, its release and a
// timer tick in turn; keys and ticks numbered so that each is known again.
SDL_Event other(long k) {
    switch (k % 4) {
        case 0:
            return sdlev::key(SDL_KEYDOWN, static_cast<SDLKey>(SDLK_a + k / 4 % 26),
                              static_cast<Uint16>('a' + k / 4 % 26));
        case 1:
            return sdlev::button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 7, 9);
        case 2:
            return sdlev::button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 7, 9);
        default: {
            SDL_Event t{};
            t.user.type = SDL_USEREVENT;
            t.user.code = static_cast<int>(k);
            return t;
        }
    }
}

// n motions, the buttons held changing every `change` motions (0: never),
// and after every `every` motions (0: never) the next other event.
std::vector<SDL_Event> mixed(long n, long every, long change = 0) {
    std::vector<SDL_Event> b;
    long others = 0;
    for (long i = 0; i < n; ++i) {
        b.push_back(motion_at(i, change > 0 && i / change % 2 ? SDL_BUTTON_LMASK : 0));
        if (every > 0 && (i + 1) % every == 0) b.push_back(other(others++));
    }
    return b;
}

// The next pump brings the burst, and a window close after it when quit is
// set, followed by `then`.
void arm_burst(std::vector<SDL_Event> burst, bool quit = false, std::vector<SDL_Event> then = {}) {
    arriving = std::move(burst);
    with_quit = quit;
    after_quit = std::move(then);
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

// ---- What may come out ------------------------------------------------------------

std::string describe(const SDL_Event& e) {
    if (e.type == SDL_MOUSEMOTION)
        return "motion to (" + std::to_string(e.motion.x) + ", " + std::to_string(e.motion.y) + ") by (" +
               std::to_string(e.motion.xrel) + ", " + std::to_string(e.motion.yrel) + "), buttons " +
               std::to_string(e.motion.state);
    return "event of type " + std::to_string(e.type);
}

bool same_record(const SDL_Event& a, const SDL_Event& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return a.key.keysym.sym == b.key.keysym.sym && a.key.keysym.unicode == b.key.keysym.unicode;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return a.button.button == b.button.button && a.button.x == b.button.x && a.button.y == b.button.y;
        case SDL_USEREVENT:
            return a.user.code == b.user.code;
        default:
            return false;
    }
}

Sint16 held_in_16_bits(long v) { return static_cast<Sint16>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// "" when `out` is what the queue may hand out for `in`, by its rules: every
// event but a motion comes out as it went in, in its place; each motion that
// comes out stands for a run of motions of `in` next to each other, with no
// other event among them and the same buttons held, and has the position of
// the run's last motion, its buttons, and the sum of the run's relative
// motions held within 16 bits; every event of `in` is stood for once.
std::string merged_from(const std::vector<SDL_Event>& in, const std::vector<SDL_Event>& out) {
    std::size_t i = 0;
    for (std::size_t k = 0; k < out.size(); ++k) {
        const SDL_Event& o = out[k];
        const std::string at = "event " + std::to_string(k) + " out (" + std::to_string(i) + " in): ";
        if (i == in.size()) return at + "more events out than went in: " + describe(o);
        if (o.type != SDL_MOUSEMOTION) {
            if (!same_record(o, in[i])) return at + "expected " + describe(in[i]) + ", got " + describe(o);
            ++i;
            continue;
        }
        long xrel = 0, yrel = 0;
        for (;; ++i) {
            if (i == in.size() || in[i].type != SDL_MOUSEMOTION)
                return at + describe(o) + " stands for motions that never came before the next other event";
            if (in[i].motion.state != o.motion.state)
                return at + describe(o) + " joined a motion with buttons " + std::to_string(in[i].motion.state);
            xrel += in[i].motion.xrel;
            yrel += in[i].motion.yrel;
            if (in[i].motion.x == o.motion.x && in[i].motion.y == o.motion.y) break;
        }
        ++i;
        if (o.motion.xrel != held_in_16_bits(xrel) || o.motion.yrel != held_in_16_bits(yrel))
            return at + describe(o) + ": expected the run's relative motion (" + std::to_string(held_in_16_bits(xrel)) +
                   ", " + std::to_string(held_in_16_bits(yrel)) + ")";
    }
    if (i != in.size()) return "the events from " + std::to_string(i) + " in on never came out: " + describe(in[i]);
    return "";
}

std::size_t power_of_two_from(std::size_t n) {
    std::size_t p = 1;
    while (p < n) p *= 2;
    return p;
}

// ---- The queue by itself ------------------------------------------------------------

struct ring_case {
    const char* what;
    std::vector<SDL_Event> in;
    int taken_per_ten;       // events taken for every ten that come; 0: all come first
    std::size_t most_slots;  // the most events that may wait at once
    bool all_kept;           // nothing may be joined
};

TEST(EventRingMotions, ALongRunIsJoinedIntoBoundedRoomAndEveryOtherEventKeepsItsPlace) {
    const std::size_t m = detail::merge_from;
    const ring_case cases[] = {
        {"3,000 motions, fewer than merge_from", motions(3000), 0, 3000, true},
        {"a million motions alone", motions(1000000), 0, m, false},
        {"a million motions held with the left button", motions(1000000, SDL_BUTTON_LMASK), 0, m, false},
        {"a million motions, a key, a press, a release or a tick after every 1,000", mixed(1000000, 1000), 0,
         m + 2 * 1000, false},
        {"a million motions, the buttons changing every 100", mixed(1000000, 0, 100), 0, m + 10000, false},
        {"a million motions, the buttons changing every 100, another event every 250", mixed(1000000, 250, 100), 0,
         m + 10000 + 2 * 4000, false},
        {"20,000 motions, the buttons changing at every one", motions_changing_buttons(20000), 0, 20000, true},
        {"a million motions and others, taken as they come, three for every ten", mixed(1000000, 1000), 3, m + 2 * 1000,
         false},
    };
    for (const ring_case& c : cases) {
        SCOPED_TRACE(c.what);
        detail::event_ring r;
        std::vector<SDL_Event> out;
        std::size_t most_waiting = 0, most_room = 0;
        SDL_Event e;
        for (std::size_t i = 0; i < c.in.size(); ++i) {
            r.push(c.in[i]);
            if (c.taken_per_ten > 0 && static_cast<int>(i % 10) < c.taken_per_ten && r.pop(e)) out.push_back(e);
            const std::size_t waiting = static_cast<std::size_t>(r.tail.load() - r.head);
            if (waiting > most_waiting) most_waiting = waiting;
            if (r.slots.size() > most_room) most_room = r.slots.size();
        }
        while (r.pop(e)) out.push_back(e);
        EXPECT_EQ(merged_from(c.in, out), "");
        EXPECT_LE(most_waiting, c.most_slots) << "events waiting at once";
        EXPECT_LE(most_room, power_of_two_from(c.most_slots)) << "the queue's room";
        if (c.all_kept) {
            EXPECT_EQ(out.size(), c.in.size()) << "events out";
        }
    }
}

// Once the queue of a long run has been taken, the next motions come each
// on its own: a motion is joined only to one that still waits.
TEST(EventRingMotions, MotionsAfterALongRunWasTakenComeEachOnItsOwn) {
    detail::event_ring r;
    const std::vector<SDL_Event> first = motions(detail::merge_from + 5000);
    for (const SDL_Event& e : first) r.push(e);
    std::vector<SDL_Event> out;
    SDL_Event e;
    while (r.pop(e)) out.push_back(e);
    ASSERT_EQ(out.size(), detail::merge_from) << "a run of motions alone waits in merge_from slots";
    EXPECT_EQ(merged_from(first, out), "");
    // the queue is empty: the next motions are queued each on its own
    std::vector<SDL_Event> next;
    for (long i = 0; i < 10; ++i) next.push_back(motion_at(600000 + i, 0));
    for (const SDL_Event& n : next) r.push(n);
    out.clear();
    while (r.pop(e)) out.push_back(e);
    EXPECT_EQ(out.size(), next.size());
    EXPECT_EQ(merged_from(next, out), "");
}

// ---- Through the wait ---------------------------------------------------------------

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

// Bursts whose motions change their buttons at every one: nothing in them
// may be joined, so the queue grows to hold them all.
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
        arm_burst(motions_changing_buttons(r.events));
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
    arm_burst(motions(3000));
    EXPECT_EQ(read_burst(3000, true), "");
    event ev;
    EXPECT_FALSE(gin.poll_event(ev));
    const std::size_t after = detail::event_ring_capacity();
    EXPECT_GE(after, 3000u);
    arm_burst(motions(3000));
    EXPECT_EQ(read_burst(3000, true), "");
    EXPECT_EQ(detail::event_ring_capacity(), after);
}

// What the wait hands out of a long burst of motions with other events
// among them: every other event, in order, each after a motion to where the
// pointer last went before it; and the room the burst waited in.
TEST_F(EventRing, ALongBurstOfMotionsWaitsInBoundedRoomAndKeepsEveryOtherEvent) {
    struct row {
        const char* what;
        long motions;
        long every;  // another event after every so many motions; 0: none
    } rows[] = {
        {"two million motions alone", 2000000, 0},
        {"a million motions, a key, a press, a release or a tick after every 1,000", 1000000, 1000},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // what a user sees: the other events, each with the motion to
        // where the pointer went last before it, and the last motion
        std::vector<event> want;
        long others = 0;
        for (long i = 0; i < r.motions; ++i) {
            const bool other_next = r.every > 0 && (i + 1) % r.every == 0;
            if (other_next || i + 1 == r.motions)
                want.push_back(kit::mouse_event(i % 500, static_cast<int>(i / 500), 0));
            if (!other_next) continue;
            const long k = others++;
            switch (k % 4) {
                case 0:
                    want.push_back(kit::key_event('a' + static_cast<int>(k / 4 % 26)));
                    break;
                case 1:
                    want.push_back(kit::mouse_event(7, 9, btn_left));
                    break;
                case 2:
                    want.push_back(kit::mouse_event(7, 9, -btn_left));
                    break;
                default:
                    want.push_back(kit::timer_event(static_cast<int>(k)));
            }
        }
        arm_burst(mixed(r.motions, r.every));
        std::size_t room = 0, got_events = 0, matched = 0;
        event ev, last_motion;
        bool motion_pending = false;
        std::string why;
        while (why.empty() && gin.poll_event(ev)) {
            if (got_events++ == 0) room = detail::event_ring_capacity();  // the whole burst waits now
            if (ev.type == ev_mouse && ev.button == 0) {
                last_motion = ev;
                motion_pending = true;
                continue;
            }
            if (!motion_pending) why = "no motion before " + kit::describe(ev);
            for (const event& w : {last_motion, ev}) {
                if (why.empty() && (matched == want.size() || !kit::same_event(w, want[matched])))
                    why = "event " + std::to_string(matched) + " of what a user sees: expected " +
                          (matched < want.size() ? kit::describe(want[matched]) : "nothing") + ", got " +
                          kit::describe(w);
                ++matched;
            }
            motion_pending = false;
        }
        if (why.empty() && motion_pending) {
            if (matched + 1 != want.size() || !kit::same_event(last_motion, want[matched]))
                why = "the last motion: got " + kit::describe(last_motion);
            ++matched;
        }
        EXPECT_EQ(why, "");
        EXPECT_EQ(matched, want.size()) << "events a user sees";
        const std::size_t most = detail::merge_from + 2 * static_cast<std::size_t>(others);
        EXPECT_LE(got_events, most) << "events handed out";
        EXPECT_LE(room, power_of_two_from(most)) << "the queue's room while the burst waited";
        EXPECT_FALSE(gin.poll_event(ev)) << "nothing after the burst";
    }
}

// A window close behind a burst that came after the queue gave its room
// back ends input right after the burst's events.
TEST_F(EventRing, AQuitAfterTheQueueShrankComesInItsPlace) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            arm_burst(motions_changing_buttons(100000));
            std::string why = read_burst(100000, true);
            event ev;
            if (why.empty() && gin.poll_event(ev)) why = "an event after the first burst";
            if (why.empty() && detail::event_ring_capacity() != start) why = "the queue kept its room";
            arm_burst(motions(50), true);
            if (why.empty()) why = read_burst(50, true);
            if (why.empty() && gin.poll_event(ev)) why = "an event after the quit: " + kit::describe(ev);
            if (why.empty() && gin) why = "input goes on after the quit";
            std::fprintf(stderr, "%s\n", why.empty() ? "held" : why.c_str());
            std::_Exit(why.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "held");
}

// Motions that come after a window close while a long run of motions
// waits are never joined to the motion before the close: input ends with
// the pointer where it was when the window was closed.
TEST_F(EventRing, AQuitAfterALongRunOfMotionsEndsItWhereThePointerWasThen) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const long n = static_cast<long>(detail::merge_from) + 10000;
            std::vector<SDL_Event> then;
            for (long i = 0; i < 100; ++i) then.push_back(motion_at(n + i, 0));
            arm_burst(motions(n), true, then);
            event ev;
            event last;
            long got = 0;
            while (gin.poll_event(ev)) {
                last = ev;
                ++got;
            }
            std::string why;
            if (got == 0) why = "no motion came";
            if (why.empty() &&
                !kit::same_event(last, kit::mouse_event((n - 1) % 500, static_cast<int>((n - 1) / 500), 0)))
                why = "the last motion before the quit: got " + kit::describe(last);
            if (why.empty() && gin) why = "input goes on after the quit";
            std::fprintf(stderr, "%s\n", why.empty() ? "held" : why.c_str());
            std::_Exit(why.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "held");
}

}  // namespace
