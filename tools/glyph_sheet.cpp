// Renders the 256 glyphs of the built-in font in a 16 x 16 grid, at 1:1 and
// enlarged four times, into the BMP files named on the command line.
#include <cstdio>
#include <string>

#include "graphics.hpp"

using namespace genv;

namespace {

constexpr int cell_w = 12, cell_h = 21, margin = 18;

// The sheet at 1:1: a grey grid, row and column labels, white glyphs.
canvas sheet() {
    canvas c(margin + 16 * cell_w + 1, margin + 16 * cell_h + 1);
    c << move_to(0, 0) << color(24, 24, 24) << box(c.width(), c.height());
    const char* hex = "0123456789ABCDEF";
    for (int i = 0; i < 16; ++i) {
        c << move_to(margin + i * cell_w + 2, 14) << color(120, 160, 255) << text(hex[i]);
        c << move_to(2, margin + i * cell_h + 15) << text(hex[i]);
    }
    for (int i = 0; i <= 16; ++i) {
        c << move_to(margin + i * cell_w, margin) << color(70, 70, 70) << line(0, 16 * cell_h + 1);
        c << move_to(margin, margin + i * cell_h) << line(16 * cell_w + 1, 0);
    }
    for (int n = 0; n < 256; ++n) {
        const int x = margin + (n % 16) * cell_w + 2, y = margin + (n / 16) * cell_h + 2;
        c << move_to(x, y + 13) << color(255, 255, 255) << text(static_cast<char>(n));
    }
    return c;
}

canvas enlarged(const canvas& src, int scale) {
    canvas c(src.width() * scale, src.height() * scale);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            const std::uint32_t v = src.pixel(x, y);
            c << move_to(x * scale, y * scale) << color(v >> 16, v >> 8, v) << box(scale, scale);
        }
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s sheet.bmp sheet-x4.bmp\n", argv[0]);
        return 2;
    }
    const canvas s = sheet();
    if (!s.save(argv[1]) || !enlarged(s, 4).save(argv[2])) return 1;
    return 0;
}
