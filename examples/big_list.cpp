// A list box of five thousand items: the wheel and PgUp/PgDn scroll, the arrows and clicks select.
#include <string>
#include <vector>

#include "form.hpp"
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
    Form form;
    form.add(title);
    form.add(list);
    form.run();
    return 0;
}
