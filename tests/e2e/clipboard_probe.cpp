// A window with one text field across its top, holding the UTF-8 text of
// its first argument. It prints "limit <bytes>" (the clipboard's limit on
// pasted text) and then "ready" once the window is open, "key <code>"
// after each key press has been handled and "text <UTF-8>" after each
// change of the field's text, one a line. More arguments:
//   --limit=<bytes>   sets the clipboard's limit before anything is pasted
//   --x-errors        puts an X error handler of the program's own in place
//                     once the window is open; it prints "x error <code>"
//                     for each error and lets the program go on
// F2 sends a request that fails with BadWindow on the window's connection
// and waits for its end: the X error handler decides what follows. F3 puts
// a handler in front of the one in place that prints "x error <code>" and
// hands the error on to that one, as a library of the program's might.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "form.hpp"
#include "graphics.hpp"
#include "textfield.hpp"

using namespace genv;

namespace {

int print_x_error(Display*, XErrorEvent* e) {
    std::printf("x error %d\n", e->error_code);
    std::fflush(stdout);
    return 0;
}

XErrorHandler handed_to = nullptr;
int print_and_hand_on(Display* d, XErrorEvent* e) {
    print_x_error(d, e);
    return handed_to ? handed_to(d, e) : 0;
}

Display* sdl_display() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
}

// A window made and destroyed at once: mapping it is a BadWindow.
void fail_a_request() {
    Display* d = sdl_display();
    if (!d) return;
    const Window gone = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(d, gone);
    XMapWindow(d, gone);
    XSync(d, False);
}

}  // namespace

int main(int argc, char** argv) {
    bool own_x_errors = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strncmp(argv[i], "--limit=", 8) == 0) set_clipboard_limit(std::strtoull(argv[i] + 8, nullptr, 10));
        if (std::strcmp(argv[i], "--x-errors") == 0) own_x_errors = true;
    }
    if (!gout.open(320, 60, false)) return 2;
    if (own_x_errors) XSetErrorHandler(print_x_error);
    Form form;
    TextField field(10, 10, 300, 30, from_utf8(argc > 1 ? argv[1] : ""));
    field.setOnChange([&] {
        std::printf("text %s\n", to_utf8(field.getText()).c_str());
        std::fflush(stdout);
    });
    form.add(field);
    form.pass(nullev);
    std::printf("limit %zu\nready\n", clipboard_limit());
    std::fflush(stdout);
    event ev;
    while (gin >> ev) {
        form.pass(ev);
        if (ev.type == ev_key && ev.keycode == key_f2) fail_a_request();
        if (ev.type == ev_key && ev.keycode == key_f3) handed_to = XSetErrorHandler(print_and_hand_on);
        if (ev.type == ev_key && ev.keycode > 0) {
            std::printf("key %d\n", ev.keycode);
            std::fflush(stdout);
        }
    }
    return 0;
}
