// Two text fields on a form that moves the focus with Tab and activates the
// field it lands on. After the release of F12 it prints the first field's
// state, "field <text> caret <c> selection <s>..<e>", one a line; "ready"
// once its window shows.
#include <cstdio>

#include "form.hpp"
#include "graphics.hpp"
#include "textfield.hpp"

using namespace genv;

int main() {
    if (!gout.open(320, 200, false)) return 2;
    Form form;
    TextField a(20, 50, 200, 30, ""), b(20, 110, 200, 30, "");
    form.add(a);
    form.add(b);
    form.setTabFocus(true);
    form.setFocusActivation(true);
    gout << move_to(0, 0) << color(0, 0, 0) << box(320, 200) << refresh;
    std::printf("ready\n");
    std::fflush(stdout);
    event ev;
    while (gin >> ev) {
        form.pass(ev);
        if (ev.type != ev_key || ev.keycode != -key_f12) continue;
        std::printf("field %s caret %d selection %d..%d\n", a.getText().c_str(), a.caret(), a.selectionStart(),
                    a.selectionEnd());
        std::fflush(stdout);
    }
    return 0;
}
