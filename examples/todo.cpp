// A to-do list: type an item and press Add; Delete removes the selected item;
// the label below counts them. It works from the keyboard alone as well: the
// entry has the focus from the start and again after each Add, Tab moves
// between the widgets, Enter presses a button, the list takes Up, Down, Home,
// End and the page keys, and a red ring shows where the keys go.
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

    Form form;
    TextBox entry(20, 20, 200, 30, "");
    ListBox items(20, 60, 360, 240, {}, 8);
    Label count(20, 305, 0, 0, "Items: 0");
    count.setBackground(0, 0, 0);  // the text changes: clear the old one
    Button add(230, 20, 60, 30, "Add", [&] {
        const std::string text = entry.getIncludedText();
        if (!text.empty()) {
            items.addElement(text);
            items.setSelectedIndex(items.getContainerSize() - 1);
            entry.setText("");
        }
        form.setFocus(entry);  // the next item is typed straight away
    });
    Button remove(300, 20, 80, 30, "Delete", [&] {
        if (items.getSelectedIndex() >= 0) items.removeElement(items.getSelectedIndex());
    });
    items.setOnChange([&] { count.setText("Items: " + std::to_string(items.getContainerSize())); });

    for (Button* b : {&add, &remove}) {
        b->setKeyboardPress(true);  // Enter and Space press the focused button
        b->setActOnRelease(true);   // on the release, so a press dragged off is taken back
    }
    items.setNavigationKeys(true);

    form.setTabFocus(true);
    form.setFocusOnClick(true);     // the pointer passing by leaves the focus where it is
    form.setFocusActivation(true);  // the entry's caret shows while it has the focus, and only then
    form.setFocusMarker(true);
    form.add(entry);
    form.add(add);
    form.add(remove);
    form.add(items);
    form.add(count);
    form.setFocus(entry);
    form.run();
    return 0;
}
