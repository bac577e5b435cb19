// A small window that moves text through the clipboard on its keys, for a
// test that drives it from outside. Each argument is a text of the
// toolkit's bytes, written in hex ("f52080" for "\xF5 \x80"). It prints, one
// line each and at once:
//   ready                  once the window is open
//   set <n> <1|0>          after key n (1..9): set_clipboard(argument n) and its result
//   got <count> <hex>      after key g: the count of g so far and clipboard() in hex
#include <cstdio>
#include <string>
#include <vector>

#include "graphics.hpp"
#include "hex_text.hpp"

using namespace genv;
using e2e::bytes_of;
using e2e::hex_of;

int main(int argc, char** argv) {
    std::vector<std::string> texts;
    for (int i = 1; i < argc && i <= 9; ++i) {
        std::string t;
        if (!bytes_of(argv[i], &t)) return 2;
        texts.push_back(t);
    }
    if (!gout.open(200, 100, false)) return 1;
    gout << move_to(0, 0) << color(0, 0, 128) << box(200, 100) << refresh;
    std::printf("ready\n");
    std::fflush(stdout);
    int gets = 0;
    event ev;
    while (gin >> ev) {
        if (ev.type != ev_key) continue;
        if (ev.keycode >= '1' && ev.keycode < '1' + static_cast<int>(texts.size())) {
            const int n = ev.keycode - '0';
            std::printf("set %d %d\n", n, set_clipboard(texts[n - 1]) ? 1 : 0);
        } else if (ev.keycode == 'g') {
            std::printf("got %d %s\n", ++gets, hex_of(clipboard()).c_str());
        }
        std::fflush(stdout);
    }
    return 0;
}
