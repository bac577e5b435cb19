// Random input for the robustness tests: events of every kind aimed at the
// insides, the edges and the far outside of a few rectangles, with every
// button code, every key code of the key tables, characters, releases, timer
// events and junk types, some with junk in the fields they do not use.
// Everything is drawn from one std::mt19937, so a seed replays the same run.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "graphics.hpp"

namespace rob {

struct Rect {
    int x, y, w, h;
};

// Strictly inside, the way the widgets' hit test counts, without overflow.
inline bool strictlyInside(const Rect& r, long long px, long long py) {
    return r.x < px && px < static_cast<long long>(r.x) + r.w && r.y < py && py < static_cast<long long>(r.y) + r.h;
}

// One thing done to the subject of a storm: an event to handle, or, for a
// list box, an item appended or the selected item deleted.
struct Step {
    enum Kind { handle, add, remove };
    Kind kind = handle;
    genv::event ev{};
    std::string item;
};

std::string describe(const Step& s);

class EventSource {
public:
    // rareF1: F1 presses come about once in 5,000 events (each one saves a file).
    EventSource(std::uint32_t seed, std::vector<Rect> zones, bool rareF1 = false);
    genv::event next();
    // An item for a list box: any bytes, control codes and line feeds included.
    std::string item();
    unsigned pick(unsigned n) { return n == 0 ? 0 : static_cast<unsigned>(rng() % n); }

private:
    int coordinate(bool horizontal);
    int button();
    int keycode();
    int junk();

    std::mt19937 rng;
    std::vector<Rect> zones;
    bool rareF1;
};

// The events every storm starts with, whatever the seed: every key code of
// the tables and every character up to 767 pressed and released, every
// button code from -6 to 6 at the corners, edges and centre of each zone and
// at the ends of int, every key again after a left press on the first zone,
// each event type from 0 to 4 and a few junk types.
std::vector<genv::event> sweep(const std::vector<Rect>& zones);

// The steps of a storm: the sweep, then random events until there are
// `count` steps. For a list box that starts with `items` items the steps also
// append and delete items, about as often each, so that its length wanders
// between none and a few dozen; pass noList for any other widget.
constexpr std::size_t noList = static_cast<std::size_t>(-1);
std::vector<Step> makeSteps(const std::vector<Rect>& zones, std::uint32_t seed, std::size_t count,
                            std::size_t items = noList, bool rareF1 = false);

// The storm's seed and length, from VELORINTH_STORM_SEED and
// VELORINTH_STORM_EVENTS when they are set.
std::uint32_t stormSeed();
std::size_t stormEvents(std::size_t fallback);

}  // namespace rob
