// What the widget tests share: the 600 x 600 window opened once and cleared to
// a colour no widget uses, events built the way the input side delivers them,
// and pixel checks that name the coordinate and both colours when they fail.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "graphics.hpp"

namespace wt {

constexpr std::uint32_t white = 0xFFFFFF;
constexpr std::uint32_t black = 0x000000;
constexpr std::uint32_t pressed_red = 0xFF0000;   // a pressed button's face
constexpr std::uint32_t selected_red = 0xFA0000;  // the selected list row's face
constexpr std::uint32_t chevron = 0xFAFAFA;       // the numeric up-down's arrows
constexpr std::uint32_t backdrop = 0x2040C0;      // the cleared window

class Screen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (genv::gout.width() != 600) {
            ASSERT_TRUE(genv::gout.open(600, 600, false)) << "the window did not open";
        }
    }
    void SetUp() override { clear(); }

    static void clear() { genv::gout << genv::move_to(0, 0) << genv::color(0x20, 0x40, 0xC0) << genv::box(600, 600); }
};

inline genv::event key(int code) {
    genv::event ev{};
    ev.type = genv::ev_key;
    ev.keycode = code;
    return ev;
}

inline genv::event mouse(int x, int y, int button) {
    genv::event ev{};
    ev.type = genv::ev_mouse;
    ev.pos_x = x;
    ev.pos_y = y;
    ev.button = button;
    return ev;
}

inline genv::event press(int x, int y) { return mouse(x, y, genv::btn_left); }

inline genv::event timer_tick() {
    genv::event ev{};
    ev.type = genv::ev_timer;
    ev.time = 100;
    return ev;
}

inline std::uint32_t at(int x, int y) { return genv::gout.pixel(x, y) & 0xFFFFFF; }

inline std::string hex(std::uint32_t c) {
    std::ostringstream os;
    os << "0x" << std::hex << c;
    return os.str();
}

inline ::testing::AssertionResult pixel_is(int x, int y, std::uint32_t want) {
    const std::uint32_t got = at(x, y);
    if (got == want) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << x << ", " << y << ") expected " << hex(want) << ", got "
                                         << hex(got);
}

// Every pixel of columns x0..x1, rows y0..y1 has the colour; names the first that has not.
inline ::testing::AssertionResult area_is(int x0, int y0, int x1, int y1, std::uint32_t want) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (at(x, y) != want)
                return ::testing::AssertionFailure()
                       << "in columns " << x0 << ".." << x1 << ", rows " << y0 << ".." << y1 << ": at (" << x << ", "
                       << y << ") expected " << hex(want) << ", got " << hex(at(x, y));
    return ::testing::AssertionSuccess();
}

inline bool has_colour(int x0, int y0, int x1, int y1, std::uint32_t c) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (at(x, y) == c) return true;
    return false;
}

// The built-in font puts byte k of a text whose origin is (x, baseline) in the
// cell of columns x + 8k .. x + 8k + 7, rows baseline - 13 .. baseline + 3.
// Returns how many cells from the first on hold some pixel of the ink colour,
// up to the first cell that holds none: the length of a text of inked glyphs.
inline int inked_cells(int x, int baseline, std::uint32_t ink = white, int limit = 40) {
    int k = 0;
    while (k < limit && has_colour(x + 8 * k, baseline - 13, x + 8 * k + 7, baseline + 3, ink)) ++k;
    return k;
}

// Compares what is now in columns x0..x1, rows y0..y1 with what the text
// command alone paints there: s in white from (x, baseline) over the region
// filled with `face`. Leaves that reference drawing on the window.
inline ::testing::AssertionResult text_drawn_as(int x0, int y0, int x1, int y1, int x, int baseline,
                                                const std::string& s, std::uint32_t face) {
    std::vector<std::uint32_t> got;
    for (int y = y0; y <= y1; ++y)
        for (int xx = x0; xx <= x1; ++xx) got.push_back(at(xx, y));
    genv::gout << genv::move_to(x0, y0) << genv::color(face >> 16, (face >> 8) & 0xFF, face & 0xFF)
               << genv::box(x1 - x0 + 1, y1 - y0 + 1);
    genv::gout << genv::move_to(x, baseline) << genv::color(255, 255, 255) << genv::text(s);
    std::size_t i = 0;
    for (int y = y0; y <= y1; ++y)
        for (int xx = x0; xx <= x1; ++xx, ++i)
            if (got[i] != at(xx, y))
                return ::testing::AssertionFailure()
                       << "text \"" << s << "\" from (" << x << ", " << baseline << "): at (" << xx << ", " << y
                       << ") expected " << hex(at(xx, y)) << ", got " << hex(got[i]);
    return ::testing::AssertionSuccess();
}

}  // namespace wt
