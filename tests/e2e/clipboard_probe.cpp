// A window with one text field across its top, holding the UTF-8 text of
// its first argument. It prints "ready" once the window is open, "key
// <code>" after each key press has been handled and "text <UTF-8>" after
// each change of the field's text, one a line.
#include <cstdio>
#include <string>

#include "form.hpp"
#include "graphics.hpp"
#include "textfield.hpp"

using namespace genv;

int main(int argc, char** argv) {
    if (!gout.open(320, 60, false)) return 2;
    Form form;
    TextField field(10, 10, 300, 30, from_utf8(argc > 1 ? argv[1] : ""));
    field.setOnChange([&] {
        std::printf("text %s\n", to_utf8(field.getText()).c_str());
        std::fflush(stdout);
    });
    form.add(field);
    form.pass(nullev);
    std::printf("ready\n");
    std::fflush(stdout);
    event ev;
    while (gin >> ev) {
        form.pass(ev);
        if (ev.type == ev_key && ev.keycode > 0) {
            std::printf("key %d\n", ev.keycode);
            std::fflush(stdout);
        }
    }
    return 0;
}
