// A small program against the installed package: a Form with a numeric
// up-down whose change notice updates a label, set from the program and
// from a button pressed through the form's loop pass; checks what shows.
#include <velorinth/button.hpp>
#include <velorinth/form.hpp>
#include <velorinth/graphics.hpp>
#include <velorinth/label.hpp>
#include <velorinth/numericupdown.hpp>

#include <cstdio>
#include <string>

using namespace genv;

int main() {
    if (!gout.open(200, 100, false)) return 1;
    NumericUpDown spin(10, 10, 60, 30, 0, 10);
    Label shown(80, 10, 0, 0, "");
    shown.setBackground(0, 0, 0);
    int notices = 0;
    spin.setOnChange([&] {
        ++notices;
        shown.setText(std::to_string(spin.getValue()));
    });
    spin.setValue(42);  // clamped to 10
    Button button(10, 60, 80, 30, "Less", [&] { spin.setValue(spin.getValue() - 3); });

    Form form;
    form.add(spin);
    form.add(shown);
    form.add(button);
    form.pass({0, 20, 70, btn_left, 0, ev_mouse});  // a press on the button

    const bool ok = spin.getValue() == 7 && notices == 2 && shown.getText() == "7" && form.focus() == &button &&
                    gout.pixel(10, 60) == 0xFFFFFF && gout.pixel(11, 61) == 0xFF0000;
    std::printf("value %d, %d notices, label \"%s\", face 0x%06x: %s\n", spin.getValue(), notices,
                shown.getText().c_str(), gout.pixel(11, 61), ok ? "ok" : "wrong");
    return ok ? 0 : 1;
}
