// A settings form of three check boxes with captions: tick them with the mouse, or with Tab and Enter or Space,
// the focused box marked in red.
#include "checkbox.hpp"
#include "form.hpp"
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
    Label hint(20, 180, 0, 0, "Click a box or Tab to it: Enter or Space ticks the marked one.");

    Form form;
    form.setTabFocus(true);      // Tab goes from box to box, passing over the labels
    form.setFocusOnClick(true);  // the pointer passing over a box does not take the keys there
    form.setFocusMarker(true);   // the box the keys go to has a red ring
    form.add(title);
    form.add(sound);
    form.add(sound_caption);
    form.add(music);
    form.add(music_caption);
    form.add(fullscreen);
    form.add(fullscreen_caption);
    form.add(hint);
    form.setFocus(sound);
    form.run();
    return 0;
}
