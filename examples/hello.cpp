// The smallest program: a window with a label and a button that counts its presses.
#include <string>
#include <vector>

#include "button.hpp"
#include "graphics.hpp"
#include "label.hpp"

using namespace genv;

// A label whose text can change: the toolkit's Label shows a fixed text, so
// a widget of one's own draws the current count.
class Counter : public Widget {
    const int& presses;

public:
    Counter(int x, int y, const int& n) : Widget(x, y, 0, 0), presses(n) {}
    void draw() const override {
        gout << move_to(_x, _y) << color(0, 0, 0) << box(200, 30);
        gout << move_to(_x + 2, _y + 20) << color(255, 255, 255) << text("Presses: " + std::to_string(presses));
    }
};

int main() {
    gout.open(300, 150, false);
    gout.set_title("Hello");
    int presses = 0;
    Label hello(20, 10, 0, 0, "Hello, Velorinth!");
    Button button(20, 50, 80, 30, "Press me", [&presses] { ++presses; });
    Counter counter(20, 90, presses);
    const std::vector<Widget*> w{&hello, &button, &counter};

    int focus = -1;
    event ev;
    while (gin >> ev) {
        if (ev.type == ev_mouse)
            for (std::size_t i = 0; i < w.size(); ++i)
                if (w[i]->is_selected(ev.pos_x, ev.pos_y)) focus = static_cast<int>(i);
        if (focus != -1) w[focus]->handle(ev);
        for (const Widget* x : w) x->draw();
        gout << refresh;
    }
    return 0;
}
