// Blending of one glyph pixel into the surface.
#pragma once

#include <cstdint>

namespace genv::detail {

// For each colour byte, new = (pen * a + old * (15 - a)) / 15 rounded down,
// for an intensity a of 0 to 15; bits 24-31 of the old pixel are kept.
inline std::uint32_t mix(std::uint32_t old, std::uint32_t pen, unsigned a) {
    std::uint32_t out = old & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned p = (pen >> shift) & 0xFF, o = (old >> shift) & 0xFF;
        out |= ((p * a + o * (15 - a)) / 15) << shift;
    }
    return out;
}

}  // namespace genv::detail
