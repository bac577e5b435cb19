// A list box of five thousand items: the wheel and PgUp/PgDn scroll, the arrows and clicks select.
#include <string>
#include <vector>

#include "graphics.hpp"
#include "label.hpp"
#include "listbox.hpp"

using namespace genv;

int main() {
    gout.open(400, 400, false);
    std::vector<std::string> items;
    for (int i = 1; i <= 5000; ++i) items.push_back("Item " + std::to_string(i));
    Label title(20, 0, 0, 0, "5000 items, 10 rows at a time");
    ListBox list(20, 40, 300, 300, items, 10);
    const std::vector<Widget*> w{&title, &list};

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
