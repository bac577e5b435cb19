// Drawing on canvases: lines, boxes and text in both fonts, an off-screen canvas copied with transparency, a timer.
#include <string>

#include "graphics.hpp"

using namespace genv;

namespace {

// A small sprite on black, which the copy leaves out.
canvas make_sprite() {
    canvas s(40, 40);
    s.set_transparent(true);
    s << move_to(5, 5) << color(255, 200, 0) << box(30, 30);
    s << move_to(12, 12) << color(0, 0, 0) << box(16, 16);
    return s;
}

void scene(const canvas& sprite, const canvas& caption, int frame) {
    gout << move_to(0, 0) << color(20, 30, 60) << box(500, 400);
    // a fan of lines from one corner
    for (int i = 0; i <= 10; ++i)
        gout << move_to(10, 390) << color(80 + 17 * i, 120, 255 - 17 * i) << line_to(10 + 48 * i, 150);
    gout << move_to(260, 20) << color(200, 60, 60) << box(220, 100);
    gout << move_to(270, 40) << color(255, 255, 255)
         << text("Built-in font\n\xE1rv\xEDzt\xFBr\xF5 t\xFCk\xF6rf\xFAr\xF3g\xE9p");
    gout.blitfrom(caption, -1, -1, -1, -1, 20, 20);
    const int x = 20 + (frame * 4) % 400;
    gout.blitfrom(sprite, -1, -1, -1, -1, x, 330);
    gout << refresh;
}

}  // namespace

int main() {
    gout.open(500, 400, false);
    gout.set_title("Drawing");
    const canvas sprite = make_sprite();
    // Text in a TrueType font, drawn once on a canvas of its own; with a font
    // the pen is the text's top-left corner. Without the font file the
    // built-in font stands in, with the pen on its baseline. The font is
    // looked for in the working folder first (Windows has no shared font
    // folder of this kind: the package puts it beside the program).
    canvas caption(240, 30);
    caption.set_transparent(true);
    if (caption.load_font("DejaVuSans.ttf", 20, true) ||
        caption.load_font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 20, true))
        caption << move_to(0, 0);
    else
        caption << move_to(0, 20);
    caption << color(255, 255, 255) << text("DejaVu Sans, 20 points");

    gin.timer(40);
    int frame = 0;
    event ev;
    while (gin >> ev)
        if (ev.type == ev_timer) scene(sprite, caption, frame++);
    return 0;
}
