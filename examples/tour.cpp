// The README's tour as a program that compiles: each part between a
// "tour:" line and the next "end of tour part" line is shown there word for
// word, without the indentation it has here (a test compares the two).
// It builds against the installed headers' names, <velorinth/...>.

// tour: include
#include <velorinth/graphics.hpp>
using namespace genv;
// end of tour part

// tour: widget-include
#include <velorinth/button.hpp>
#include <velorinth/form.hpp>
#include <velorinth/label.hpp>
#include <velorinth/listbox.hpp>
#include <velorinth/numericupdown.hpp>
#include <velorinth/textbox.hpp>
// end of tour part

#include <memory>
#include <string>

namespace {

int canvas_part() {
    // tour: canvas
    if (!gout.open(400, 300, false)) return 1;                       // the window, 400 x 300; false with no display
    gout << move_to(10, 10) << color(255, 255, 255) << box(100, 40)  // a white 100 x 40 box
         << move_to(12, 30) << color(0, 0, 0) << text("Hello")       // black text, baseline at y 30
         << move_to(0, 299) << color(255, 0, 0) << line_to(399, 0)   // a red diagonal
         << refresh;                                                 // show the frame
    // end of tour part
    return 0;
}

void loop_part() {
    // tour: loop
    event ev;
    while (gin >> ev) {                                    // blocks; false once the window is closed (or never opened)
        if (ev.type == ev_mouse && ev.button == btn_left)  // a left press at ev.pos_x, ev.pos_y
            gout << move_to(ev.pos_x, ev.pos_y) << color(255, 255, 0) << box(3, 3) << refresh;
        if (ev.type == ev_key && ev.keycode == key_escape) break;
    }
    // end of tour part
}

void form_part() {
    // tour: form
    TextBox name(20, 20, 150, 30, "");
    ListBox names(20, 60, 200, 150, {}, 5);
    Label count(240, 60, 0, 0, "0 names");
    count.setBackground(0, 0, 0);  // so that a new count hides the old one
    Button add(180, 20, 60, 30, "Add", [&] {
        names.addElement(name.getIncludedText());
        name.setText("");
    });
    names.setOnChange([&] { count.setText(std::to_string(names.getContainerSize()) + " names"); });

    Form form;  // the focus follows the mouse; only the focused widget hears an event
    form.add(name);
    form.add(names);
    form.add(add);
    form.add(count);
    form.run();  // until the window is closed
    // end of tour part
}

void state_part(ListBox& names, Form& form) {
    // tour: state
    NumericUpDown celsius(20, 230, 80, 30, -50, 150);
    celsius.setValue(200);  // clamped: 150
    celsius.setOnChange([&] { /* after each change, from a click, a key or a setter */ });
    names.setSelectedIndex(3);                // selects item 3 and scrolls it into view
    names.removeElement(0);                   // like deleteElement, for any item, and prints nothing
    int selected = names.getSelectedIndex();  // -1 while the list is empty
    // end of tour part
    static_cast<void>(selected);

    // tour: options
    form.setTabFocus(true);       // Tab and Shift+Tab move the focus; labels are passed over
    form.setBackground(0, 0, 0);  // fill the window before the widgets draw
    form.setMouseCapture(true);   // a left press keeps the focus until its release
    form.setTimerToAll(true);     // timer events reach every widget, not only the focused one
    form.add(std::make_unique<Label>(20, 270, 0, 0, "owned by the form"));
    // end of tour part
}

void keyboard_part() {
    // tour: keyboard
    Form form;
    TextBox name(20, 20, 150, 30, "");
    ListBox names(20, 60, 200, 150, {}, 5);
    Button add(180, 20, 60, 30, "Add", [&] {
        names.addElement(name.getIncludedText());
        name.setText("");
        form.setFocus(name);  // back to the box for the next name
    });
    Button done(240, 60, 60, 30, "Done", [&] { form.stop(); });  // run returns after this pass

    add.setKeyboardPress(true);  // Enter and Space press the focused button
    add.setActOnRelease(true);   // on the release, like a click: a press dragged off is taken back
    done.setKeyboardPress(true);
    names.setNavigationKeys(true);  // Home and End, and PgUp and PgDn a page at a time, select

    form.setTabFocus(true);
    form.setFocusOnClick(true);     // only a press moves the focus, never the pointer passing by
    form.setFocusActivation(true);  // a text box that gains the focus shows its caret and takes the keys
    form.setFocusMarker(true);      // a red ring just inside the focused widget
    form.add(name);
    form.add(names);
    form.add(add);
    form.add(done);
    form.setTabOrder({&name, &add, &names, &done});  // in place of the order added

    form.setFocus(name);  // typing goes to the box from the first key
    form.run();           // the first frame at once, then until stop() or the window's close
    // end of tour part
}

void save() {}

void own_loop_part(Form& form) {
    // tour: own-loop
    event ev;
    while (gin >> ev) {
        form.pass(ev);  // focus, handle, draw what changed, show the frame
        if (ev.type == ev_key && ev.keycode == key_f1) save();
    }
    // end of tour part
}

// tour: swatch
class Swatch : public Widget {  // a colour square that turns over on a left click
    bool red = false;

public:
    Swatch(int x, int y, int sx, int sy) : Widget(x, y, sx, sy) {}
    void draw() const override {
        gout << move_to(_x, _y) << (red ? color(255, 0, 0) : color(0, 0, 255)) << box(_size_x, _size_y);
    }
    void handle(event ev) override {
        if (ev.type == ev_mouse && ev.button == btn_left && is_selected(ev.pos_x, ev.pos_y)) red = !red;
    }
};
// end of tour part

}  // namespace

// Each part on its own would take over the program; the window shows the canvas part.
int main(int argc, char**) {
    if (canvas_part() != 0) return 1;
    if (argc > 1) {
        loop_part();
        form_part();
        ListBox names(0, 0, 10, 10, {}, 1);
        Form form;
        state_part(names, form);
        keyboard_part();
        own_loop_part(form);
        Swatch swatch(0, 0, 10, 10);
        swatch.draw();
    }
    return 0;
}
