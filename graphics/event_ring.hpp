// The wait's own queue of SDL events, and where a quit falls in it.
// Internal to the library.
//
// SDL 1.2 keeps at most 128 events and drops what does not fit, so a fast
// burst from the window system loses input. The wait's event filter takes
// every event that SDL reads from the window system during the wait's pump
// into this ring instead, in order. Only the waiting thread touches the
// slots and head; a quit signal's handler, on any thread, reads tail alone.
//
// The ring grows by doubling while a backlog outgrows it. Once a burst has
// been read and the wait finds nothing more, a ring that grew past
// warm_slots goes back to its starting size, so a burst of a million
// events does not keep its memory for the rest of the program; one that
// stayed within warm_slots (some hundred kilobytes) keeps its room, so
// that bursts of a few thousand events allocate only the first time.
// Shrinking moves no event and leaves head and tail as they are: the
// positions a quit was noted at stay valid.
//
// A backlog of pointer motions is bounded. Once merge_from events wait, a
// motion that comes right after a queued motion with the same buttons held
// joins it: that record takes the newest position, and its relative
// motions are summed (held within their 16 bits). Only the motion queued
// last, which nothing has taken yet, is ever joined, so every other event
// (a key, a button, a timer tick, a window's notice) keeps its place and
// its neighbours: no motion is moved across it, and nothing is dropped. A
// burst of motions alone thus waits in at most merge_from slots, and a long
// run of motions with other events among them in two slots more for each
// other event; half of warm_slots leaves room for some thousands of those
// before the ring grows past its warm size. Below merge_from every motion
// is queued as it came, so a backlog of a few thousand events (a slow pass
// behind a quick hand) keeps all of its steps. A motion after a noted quit
// is never joined to one before it: nothing after the quit is handed out.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace genv::detail {

constexpr std::size_t ring_start_slots = 1024;
constexpr std::size_t warm_slots = 16384;
constexpr std::size_t merge_from = warm_slots / 2;

struct event_ring {
    std::vector<SDL_Event> slots = std::vector<SDL_Event>(ring_start_slots);
    std::uint64_t head = 0;              // next to take
    std::atomic<std::uint64_t> tail{0};  // next to fill; read by the quit note
    // May throw std::bad_alloc when it has to grow; the event is then not
    // queued. A motion joined to the last one never allocates.
    void push(const SDL_Event& e);
    bool pop(SDL_Event& e);
    bool empty() const { return head == tail.load(std::memory_order_acquire); }
    // After a burst: a ring that grew past warm_slots and is empty shrinks.
    void settle();

private:
    bool join_last(const SDL_Event& e, std::uint64_t t);
    void grow();
};

// Never destroyed: SDL may call the wait's filter until it stops, after
// static destructors ran.
event_ring& ring();

// Quit. A quit can come from a signal handler on any thread, also one that
// interrupted the waiting thread in the middle of the ring's push, so it is
// kept without a lock: the position of a quit is the number of events that
// come before it (the events pushed so far), and input ends once the wait
// has taken that many. A quit signal ends input at once, ahead of whatever
// is queued.

// A quit after the events pushed so far; wakes the wait. Safe in a signal handler.
void note_quit();
// A quit ahead of everything queued. Safe in a signal handler.
void note_quit_signal();
// Whether input has ended.
bool quit_due();
// A new start: the ring forgets its events and the quit of the last start.
void restart_ring();

}  // namespace genv::detail
