// Celsius to Fahrenheit: the label follows every change of the up-down's value,
// from its buttons, the arrow and page keys. The keys work from the start,
// without the mouse.
#include <cstdlib>
#include <string>

#include "form.hpp"
#include "graphics.hpp"
#include "label.hpp"
#include "numericupdown.hpp"

using namespace genv;

namespace {

// Exact to a tenth: F = C * 9 / 5 + 32, in tenths C * 18 + 320.
std::string fahrenheit(int celsius) {
    const int tenths = celsius * 18 + 320;
    const int whole = std::abs(tenths);
    return (tenths < 0 ? "-" : "") + std::to_string(whole / 10) + "." + std::to_string(whole % 10);
}

}  // namespace

int main() {
    gout.open(360, 100, false);
    gout.set_title("Converter");

    Label caption(20, 0, 0, 0, "Celsius");
    NumericUpDown celsius(20, 40, 80, 30, -50, 150);
    Label result(110, 40, 0, 0, "");
    const auto show = [&] { result.setText("= " + fahrenheit(celsius.getValue()) + " Fahrenheit"); };
    celsius.setValue(20);
    show();
    celsius.setOnChange(show);

    Form form;
    form.setBackground(0, 0, 0);  // repainted every pass, so a shorter text leaves nothing behind
    form.setFocusMarker(true);    // a red ring on the up-down: the keys go there
    form.add(caption);
    form.add(celsius);
    form.add(result);
    form.setFocus(celsius);  // the keys work from the first one, with no click before
    form.run();              // the value and its conversion show before the first event
    return 0;
}
