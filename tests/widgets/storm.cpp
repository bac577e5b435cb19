/*
 * Builds the lists of steps that storm tests feed to widgets: events to handle and, where there is
 * a list, items to add and delete. makeSteps begins with the fixed sweep, the same for the same
 * zones, and fills the rest up to the wanted count from an EventSource. That source draws from one
 * generator seeded in its constructor, so a draw added, dropped or reordered changes what follows
 * for the same seed. describe turns a step into text for messages, and the environment can set the
 * seed and the number of events.
 */
#include "storm.hpp"

#include <climits>
#include <cstdlib>
#include <sstream>

#include "support.hpp"

using namespace genv;
using namespace support;

namespace rob {

namespace {

// Every key the input side can report besides characters: the ASCII keys it
// names and both tables of special keys.
std::vector<int> tableKeys() {
    std::vector<int> keys = {key_backspace, key_tab, key_enter, key_escape, key_space};
    // Both loops count through the key constants, so they rely on each range being consecutive.
    for (int k = key_up; k <= key_scrl; ++k) keys.push_back(k);
    for (int k = key_f0; k <= key_f15; ++k) keys.push_back(k);
    return keys;
}

// Built on the first call and then shared; sweep takes a copy because it appends to it.
const std::vector<int>& keysOfTables() {
    static const std::vector<int> keys = tableKeys();
    return keys;
}

}  // namespace

std::string describe(const Step& s) {
    std::ostringstream os;
    if (s.kind == Step::handle) {
        os << "handle " << kit::describe(s.ev);
    } else if (s.kind == Step::add) {
        os << "addElement(\"";
        for (unsigned char c : s.item) {
            // The backslash is escaped too, so a \x in the output is always an escaped byte. The
            // unsigned type of c keeps c >> 4 within the 16 digits for bytes from 128 up.
            if (c >= 32 && c < 127 && c != '"' && c != '\\')
                os << c;
            else
                os << "\\x"
                   << "0123456789abcdef"[c >> 4] << "0123456789abcdef"[c & 15];
        }
        os << "\")";
    } else {
        os << "deleteElement()";
    }
    return os.str();
}

EventSource::EventSource(std::uint32_t seed, std::vector<Rect> z, bool f1)
    : rng(seed), zones(std::move(z)), rareF1(f1) {
    // coordinate indexes zones with a pick below their number, so there must be at least one; the
    // whole window stands in.
    if (zones.empty()) zones.push_back({0, 0, 600, 600});
}

int EventSource::junk() {
    static const int values[] = {INT_MIN, INT_MIN + 1, -65536, -1, 0, 1, 255, 65536, 131073, INT_MAX - 1, INT_MAX};
    return pick(2) ? values[pick(sizeof values / sizeof *values)] : static_cast<int>(rng());
}

// Each call picks its own zone, so the x and y of one event may come from different widgets.
int EventSource::coordinate(bool horizontal) {
    const Rect& z = zones[pick(zones.size())];
    const int start = horizontal ? z.x : z.y, length = horizontal ? z.w : z.h;
    const unsigned mode = pick(100);
    // An empty or negative length counts as 1, which gives the start itself.
    if (mode < 50) return start + static_cast<int>(pick(length > 0 ? length : 1));  // inside
    if (mode < 75) {                                                                // on and next to the edges
        // For a zone from 100 with length 40 these are 99, 100, 101, 139, 140 and 141: either side
        // of both edges, where strict and non-strict comparisons differ.
        const int edges[] = {start - 1, start, start + 1, start + length - 1, start + length, start + length + 1};
        return edges[pick(6)];
    }
    if (mode < 90) return static_cast<int>(pick(606)) - 3;  // anywhere in the window
    static const int far[] = {INT_MIN, INT_MIN + 1, -1000000, -600, 600, 1000000, INT_MAX - 1, INT_MAX};
    return pick(3) ? far[pick(8)] : static_cast<int>(rng());
}

int EventSource::button() {
    const unsigned r = pick(100);
    if (r < 35) return btn_left;
    if (r < 45) return -btn_left;
    if (r < 58) return 0;
    if (r < 80) return static_cast<int>(pick(11)) - 5;
    if (r < 90) return pick(2) ? btn_wheelup : btn_wheeldown;
    static const int beyond[] = {6, -6, 7, 255, -255, 65536, INT_MIN, INT_MAX};
    return pick(3) ? beyond[pick(8)] : static_cast<int>(rng());
}

int EventSource::keycode() {
    const unsigned r = pick(100);
    int code;
    if (r < 22) {
        code = 32 + static_cast<int>(pick(95));
    } else if (r < 30) {
        code = 127 + static_cast<int>(pick(129));
    } else if (r < 38) {
        code = key_backspace;
    } else if (r < 52) {
        static const int moves[] = {key_up, key_down, key_pgup, key_pgdn};
        code = moves[pick(4)];
    } else if (r < 62) {
        code = keysOfTables()[pick(keysOfTables().size())];
    } else if (r < 70) {
        code = static_cast<int>(pick(32));
    } else if (r < 78) {
        code = 256 + static_cast<int>(pick(65280));
    } else if (r < 84) {
        static const int beyond[] = {65535, 65536 + 22, 131071, 131088, 1 << 20, INT_MAX - 1, INT_MAX, INT_MIN};
        code = pick(3) ? beyond[pick(8)] : static_cast<int>(rng());
    } else {
        // The inner call can itself yield a release, and negating that gives a press again.
        // INT_MIN stays as it is because its negation overflows int.
        const int pressed = keycode();
        code = pressed == INT_MIN ? pressed : -pressed;  // a release
    }
    // With rareF1 four in five F1 presses become F2; the rest stay, so F1 still occurs.
    if (rareF1 && code == key_f1 && pick(5) != 0) code = key_f2;
    return code;
}

genv::event EventSource::next() {
    const unsigned r = pick(100);
    // Drawn for every event, even the odd types that do not use it. Without junk, the fields
    // foreign to the event's type stay 0 from the initialisation below.
    const bool junkFields = pick(100) < 30;
    event ev{};
    if (r < 40) {
        ev.type = ev_mouse;
        ev.pos_x = coordinate(true);
        ev.pos_y = coordinate(false);
        ev.button = button();
        // The comma operator runs the draws left to right, so the order of the fields is fixed; as
        // arguments of one call their order would be up to the compiler.
        if (junkFields) ev.keycode = junk(), ev.time = junk();
    } else if (r < 85) {
        ev.type = ev_key;
        ev.keycode = keycode();
        if (junkFields) ev.pos_x = junk(), ev.pos_y = junk(), ev.button = junk(), ev.time = junk();
    } else if (r < 90) {
        ev.type = ev_timer;
        ev.time = static_cast<int>(rng());
        if (junkFields) ev.keycode = junk(), ev.pos_x = junk(), ev.pos_y = junk(), ev.button = junk();
    } else {
        static const int types[] = {0, 4, 5, -1, -2, 255, INT_MIN, INT_MAX};
        ev.type = pick(4) ? types[pick(8)] : static_cast<int>(rng());
        ev.keycode = junk(), ev.pos_x = coordinate(true), ev.pos_y = coordinate(false);
        ev.button = button(), ev.time = junk();
    }
    return ev;
}

std::string EventSource::item() {
    std::string s;
    if (pick(10) == 0) return s;
    // The first byte is a visible character, 33..126, because checkList compares the first glyph
    // of each row. Up to 12 arbitrary bytes follow, line ends and zero bytes included.
    s.push_back(static_cast<char>(33 + pick(94)));
    const unsigned length = pick(13);
    for (unsigned i = 0; i < length; ++i) s.push_back(static_cast<char>(pick(8) == 0 ? pick(32) : pick(256)));
    return s;
}

// Needs at least one zone, since the press before the second round of keys reads zones[0].
std::vector<genv::event> sweep(const std::vector<Rect>& zones) {
    std::vector<event> out;
    std::vector<int> keys = keysOfTables();
    for (int c = 0; c < 768; ++c) keys.push_back(c);
    for (int c : {65535, 65558, 131071, 131088, INT_MAX}) keys.push_back(c);
    auto typeAll = [&] {
        for (int k : keys) {
            out.push_back(key(k));
            out.push_back(key(-k));
        }
        // Sent on its own because it has no positive counterpart to negate.
        out.push_back(key(INT_MIN));
    };

    typeAll();
    for (const Rect& z : zones) {
        // Six columns by six rows by 13 buttons make 468 mouse events per zone, covering both
        // sides of each edge and the middle.
        const int xs[] = {z.x - 1, z.x, z.x + 1, z.x + z.w / 2, z.x + z.w - 1, z.x + z.w};
        const int ys[] = {z.y - 1, z.y, z.y + 1, z.y + z.h / 2, z.y + z.h - 1, z.y + z.h};
        for (int x : xs)
            for (int y : ys)
                for (int b = -6; b <= 6; ++b) out.push_back(mouse(x, y, b));
    }
    for (int x : {INT_MIN, -1, INT_MAX})
        for (int y : {INT_MIN, -1, INT_MAX})
            for (int b : {0, 1, -1, 4, 5, INT_MIN, INT_MAX}) out.push_back(mouse(x, y, b));
    // A left press on the middle of the first zone, then every key again:
    // what a press activates sees every key too.
    out.push_back(mouse(zones[0].x + zones[0].w / 2, zones[0].y + zones[0].h / 2, btn_left));
    typeAll();
    // All the fields carry the same value, so a handler that reads a field without checking the
    // type meets extremes there.
    for (int t : {0, 1, 2, 3, 4, 5, -1, INT_MIN, INT_MAX})
        for (int v : {INT_MIN, -1, 0, 1, 13, 65545, INT_MAX}) out.push_back(makeEvent(t, v, v, v, v, v));
    return out;
}

std::vector<Step> makeSteps(const std::vector<Rect>& zones, std::uint32_t seed, std::size_t count, std::size_t items,
                            bool rareF1) {
    std::vector<Step> steps;
    for (const event& ev : sweep(zones)) {
        // A small count cuts the sweep short, and then no random step follows.
        if (steps.size() >= count) return steps;
        steps.push_back({Step::handle, ev, {}});
    }
    EventSource src(seed, zones, rareF1);
    std::size_t n = items;  // a deletion removes one item whatever is selected
    while (steps.size() < count) {
        // Without a list r is 100, beyond all the odds below, so only events are made and n plays
        // no part.
        const unsigned r = items != noList ? src.pick(100) : 100;
        // Additions and deletions together take 8 steps in 100, and their balance pulls the length
        // towards 20..40. With n = 10, r of 0..4 adds, 5..7 deletes and 8..99 handles an event.
        const unsigned addOdds = n < 20 ? 5 : n > 40 ? 3 : 4, removeOdds = n < 20 ? 3 : n > 40 ? 5 : 4;
        if (r < addOdds) {
            steps.push_back({Step::add, {}, src.item()});
            ++n;
        } else if (r < addOdds + removeOdds) {
            // Also issued when n is 0, so deletion from an empty list is tried; n then stays 0
            // rather than wrapping round.
            steps.push_back({Step::remove, {}, {}});
            if (n > 0) --n;
        } else {
            steps.push_back({Step::handle, src.next(), {}});
        }
    }
    return steps;
}

std::uint32_t stormSeed() {
    const char* s = std::getenv("VELORINTH_STORM_SEED");
    // Base 0 accepts decimal, 0x hexadecimal and octal with a leading 0. Text that is no number
    // reads as 0, not as the default.
    return s && *s ? static_cast<std::uint32_t>(std::strtoul(s, nullptr, 0)) : 20240611u;
}

std::size_t stormEvents(std::size_t fallback) {
    const char* s = std::getenv("VELORINTH_STORM_EVENTS");
    return s && *s ? static_cast<std::size_t>(std::strtoull(s, nullptr, 0)) : fallback;
}

}  // namespace rob
