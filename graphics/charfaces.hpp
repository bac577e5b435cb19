#pragma once
#include <array>
#include <cstdint>
namespace genv {
// The built-in 8x17 bitmap font, covering Windows-1250. The text
// baseline is row 13: row r of a glyph is drawn at baseline - 13 + r.
//
// One glyph: 17 row words, top row first. Column k (0 = leftmost of 8) is the
// 4-bit intensity in bits 4k..4k+3: 0 leaves the target pixel, 15 paints it fully.
using glyph = std::array<std::uint32_t, 17>;
extern const std::array<glyph, 256> charfaces;  // glyph n is drawn for byte n
}  // namespace genv
