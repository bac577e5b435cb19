// A to-do list: type an item and press Add; Delete removes the selected item;
// the label below counts them. Tab moves between the widgets.
#include <string>

#include "button.hpp"
#include "form.hpp"
#include "graphics.hpp"
#include "label.hpp"
#include "listbox.hpp"
#include "textbox.hpp"

using namespace genv;

int main() {
    gout.open(400, 340, false);
    gout.set_title("To do");

    TextBox entry(20, 20, 200, 30, "");
    ListBox items(20, 60, 360, 240, {}, 8);
    Label count(20, 305, 0, 0, "Items: 0");
    count.setBackground(0, 0, 0);  // the text changes: clear the old one
    Button add(230, 20, 60, 30, "Add", [&] {
        const std::string text = entry.getIncludedText();
        if (text.empty()) return;
        items.addElement(text);
        items.setSelectedIndex(items.getContainerSize() - 1);
        entry.setText("");
    });
    Button remove(300, 20, 80, 30, "Delete", [&] {
        if (items.getSelectedIndex() >= 0) items.removeElement(items.getSelectedIndex());
    });
    items.setOnChange([&] { count.setText("Items: " + std::to_string(items.getContainerSize())); });

    add.setKeyboardPress(true);  // with Tab focus, Enter presses the focused button
    remove.setKeyboardPress(true);

    Form form;
    form.setTabFocus(true);
    form.add(entry);
    form.add(add);
    form.add(remove);
    form.add(items);
    form.add(count);
    form.run();
    return 0;
}
