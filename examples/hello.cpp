// The smallest program: a window with a label and a button that counts its presses.
#include <string>

#include "button.hpp"
#include "form.hpp"
#include "graphics.hpp"
#include "label.hpp"

using namespace genv;

int main() {
    gout.open(300, 150, false);
    gout.set_title("Hello");
    int presses = 0;
    Label hello(20, 10, 0, 0, "Hello, Velorinth!");
    Label counter(20, 90, 0, 0, "Presses: 0");
    counter.setBackground(0, 0, 0);
    Button button(20, 50, 80, 30, "Press me", [&] { counter.setText("Presses: " + std::to_string(++presses)); });

    Form form;
    form.add(hello);
    form.add(button);
    form.add(counter);
    form.run();
    return 0;
}
