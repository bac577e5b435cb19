// Draws a label and a button on the screen and checks what shows.
#include <velorinth/button.hpp>
#include <velorinth/graphics.hpp>
#include <velorinth/label.hpp>

#include <cstdio>

using namespace genv;

int main() {
    if (!gout.open(200, 100, false)) return 1;
    int presses = 0;
    Label caption(10, 0, 0, 0, "Presses:");
    Button button(10, 40, 80, 30, "Press", [&presses] { ++presses; });
    button.handle({0, 20, 50, btn_left, 0, ev_mouse});
    caption.draw();
    button.draw();
    gout << refresh;
    const bool ok = presses == 1 && gout.pixel(10, 40) == 0xFFFFFF && gout.pixel(11, 41) == 0xFF0000;
    std::printf("presses %d, frame 0x%06x, face 0x%06x: %s\n", presses, gout.pixel(10, 40), gout.pixel(11, 41),
                ok ? "ok" : "wrong");
    return ok ? 0 : 1;
}
