// A settings form of three check boxes with captions: tick them with the mouse, or with Enter and Space.
#include <cstddef>
#include <vector>

#include "checkbox.hpp"
#include "graphics.hpp"
#include "label.hpp"

using namespace genv;

int main() {
    gout.open(600, 600, false);

    Label title(20, 10, 0, 0, "Settings");
    CheckBox sound(20, 50, 20, 20);
    Label sound_caption(50, 48, 0, 0, "Sound");
    CheckBox music(20, 90, 20, 20);
    Label music_caption(50, 88, 0, 0, "Music");
    CheckBox fullscreen(20, 130, 20, 20);
    Label fullscreen_caption(50, 128, 0, 0, "Full screen on the next start");
    Label hint(20, 180, 0, 0, "Point at a box, then Enter or Space ticks it too.");

    const std::vector<Widget*> w{&title,         &sound,      &sound_caption,      &music,
                                 &music_caption, &fullscreen, &fullscreen_caption, &hint};

    // The focus is the last widget hit by a mouse event; a miss keeps it.
    std::size_t focus = w.size();
    event ev;
    while (gin >> ev) {
        if (ev.type == ev_mouse)
            for (std::size_t i = 0; i < w.size(); ++i)
                if (w[i]->is_selected(ev.pos_x, ev.pos_y)) focus = i;
        if (focus < w.size()) w[focus]->handle(ev);
        for (const Widget* x : w) x->draw();
        gout << refresh;
    }
    return 0;
}
