// Helpers for reading a canvas back in tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "graphics.hpp"

namespace testpx {

using point = std::pair<int, int>;

// Every point of the canvas whose pixel is not `background`.
inline std::set<point> painted(const genv::canvas& c, std::uint32_t background = 0) {
    std::set<point> out;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (c.pixel(x, y) != background) out.insert({x, y});
    return out;
}

// Both corners are included: rect(10, 10, 14, 12) holds 5 x 3 = 15 points, and equal corners give
// one point. The corners must be in ascending order, since x1 < x0 or y1 < y0 gives an empty set.
inline std::set<point> rect(int x0, int y0, int x1, int y1) {
    std::set<point> out;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) out.insert({x, y});
    return out;
}

inline std::string describe(const std::set<point>& pts) {
    std::ostringstream os;
    int n = 0;
    // The set is ordered by x and then by y, so the points run down one column before the next.
    // Twelve are listed; a thirteenth is replaced by the total, which keeps the message short when
    // a large box differs.
    for (const auto& p : pts) {
        if (n++ == 12) {
            os << " ... (" << pts.size() << " in all)";
            break;
        }
        os << " (" << p.first << ", " << p.second << ")";
    }
    return pts.empty() ? " none" : os.str();
}

// Compares two point sets and names the points that differ.
inline ::testing::AssertionResult same_points(const std::set<point>& got, const std::set<point>& want) {
    std::set<point> extra, missing;
    for (const auto& p : got)
        if (!want.count(p)) extra.insert(p);
    for (const auto& p : want)
        if (!got.count(p)) missing.insert(p);
    if (extra.empty() && missing.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "painted but not expected:" << describe(extra)
                                         << "; expected but not painted:" << describe(missing);
}

// Only the pixel read is masked to its low 24 bits, so `want` must be 0xRRGGBB with nothing above
// it; painted() compares the whole value instead.
inline ::testing::AssertionResult pixel_is(const genv::canvas& c, int x, int y, std::uint32_t want) {
    const std::uint32_t got = c.pixel(x, y) & 0xFFFFFF;
    if (got == want) return ::testing::AssertionSuccess();
    std::ostringstream os;
    os << std::hex << "at (" << std::dec << x << ", " << y << ") expected 0x" << std::hex << want << ", got 0x" << got;
    return ::testing::AssertionFailure() << os.str();
}

}  // namespace testpx
