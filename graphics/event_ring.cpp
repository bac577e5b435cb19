/*
 * Events go in at tail and come out at head, two running counts that never go back; a count masked
 * with the size less one gives its slot, so the size must stay a power of two. A quit is noted
 * beside the queue, as a tail count or a flag, and quit_due holds it against head.
 */
#include "event_ring.hpp"

#include <new>

#include "platform.hpp"
#include "wait.hpp"

namespace genv::detail {

namespace {

// The highest count, which head does not reach, so the first quit noted is always lower.
constexpr std::uint64_t no_quit = ~std::uint64_t{0};
std::atomic<std::uint64_t> quit_at{no_quit};
std::atomic<bool> quit_signalled{false};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the quit notes are written from signal handlers");

Sint16 clamped_sum(Sint16 a, Sint16 b) {
    const int sum = a + b;
    return static_cast<Sint16>(sum < -32768 ? -32768 : sum > 32767 ? 32767 : sum);
}

}  // namespace

// Whether e, a motion, joined the motion queued last (slot t - 1).
bool event_ring::join_last(const SDL_Event& e, std::uint64_t t) {
    // With quit_at 5 and t 5, the new motion falls after the quit while slot 4 comes before it, so
    // they stay apart.
    if (e.type != SDL_MOUSEMOTION || t - head < merge_from || quit_at.load(std::memory_order_relaxed) <= t)
        return false;
    SDL_MouseMotionEvent& last = slots[(t - 1) & (slots.size() - 1)].motion;
    if (last.type != SDL_MOUSEMOTION || last.which != e.motion.which || last.state != e.motion.state) return false;
    last.x = e.motion.x;
    last.y = e.motion.y;
    last.xrel = clamped_sum(last.xrel, e.motion.xrel);
    last.yrel = clamped_sum(last.yrel, e.motion.yrel);
    return true;
}

void event_ring::push(const SDL_Event& e) {
    const std::uint64_t t = tail.load(std::memory_order_relaxed);
    if (join_last(e, t)) return;
    if (t - head == slots.size()) grow();
    slots[t & (slots.size() - 1)] = e;
    tail.store(t + 1, std::memory_order_release);
}

bool event_ring::pop(SDL_Event& e) {
    if (head == tail.load(std::memory_order_acquire)) return false;
    e = slots[head & (slots.size() - 1)];
    ++head;
    return true;
}

void event_ring::grow() {
    std::vector<SDL_Event> bigger(slots.size() * 2);
    const std::uint64_t t = tail.load(std::memory_order_relaxed);
    // An event's slot depends on the size: count 1500 sits in slot 476 of 1024 and moves to slot
    // 1500 of 2048.
    for (std::uint64_t i = head; i != t; ++i) bigger[i & (bigger.size() - 1)] = slots[i & (slots.size() - 1)];
    slots.swap(bigger);
}

void event_ring::settle() {
    if (slots.size() <= warm_slots || head != tail.load(std::memory_order_relaxed)) return;
    try {
        std::vector<SDL_Event>(ring_start_slots).swap(slots);
    } catch (const std::bad_alloc&) {
        // no room for the small one: the big one stays
    }
}

event_ring& ring() {
    static event_ring* r = new event_ring;
    return *r;
}

void note_quit() {
    const std::uint64_t pos = ring().tail.load(std::memory_order_acquire);
    std::uint64_t cur = quit_at.load();
    // The earliest quit wins: after one at 7, one at 12 changes nothing. A failed exchange reloads
    // cur, so the comparison is made afresh.
    while (pos < cur && !quit_at.compare_exchange_weak(cur, pos)) {
    }
    wake_up();
}

void note_quit_signal() { quit_signalled.store(true); }

bool quit_due() {
    // With a quit at 7, events 0 to 6 are still taken first.
    return quit_signalled.load(std::memory_order_relaxed) || ring().head >= quit_at.load(std::memory_order_relaxed);
}

void restart_ring() {
    event_ring& r = ring();
    r.head = r.tail.load();
    quit_at.store(no_quit);
    quit_signalled.store(false);
}

std::size_t event_ring_capacity() { return ring().slots.size(); }

}  // namespace genv::detail
