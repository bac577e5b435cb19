// A canvas at namespace scope holding a TrueType font. Linked before the
// environment's own files, it is built before their statics and destroyed
// after them, yet must close its font while SDL_ttf still runs; the line it
// prints stays in stdout's buffer until exit flushes it.
#include <cstdio>

#include "graphics.hpp"

using namespace genv;

namespace {

canvas sprite(40, 30);

}  // namespace

int main() {
    if (!sprite.load_font(FONT_FILE, 14, true)) return 3;
    sprite << move_to(2, 2) << text("Ab");
    int lit = 0;
    for (int y = 0; y < sprite.height(); ++y)
        for (int x = 0; x < sprite.width(); ++x) lit += (sprite.pixel(x, y) & 0xFFFFFF) != 0;
    std::printf("%s\n", lit > 0 ? "text drawn" : "no text");
    return 0;
}
