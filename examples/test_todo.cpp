// Tests the to-do example with the test kit, headless: types two items,
// adds each with a click on Add, and compares the last frame, the entry
// focused and marked again, with a golden image. The example's own source is compiled in with its main renamed, and
// its own loop runs until the window's close, queued after the script.
//
//   SDL_VIDEODRIVER=dummy build/examples/test_todo          # 0 when it passes
//   VELORINTH_UPDATE_GOLDEN=1 SDL_VIDEODRIVER=dummy build/examples/test_todo   # rewrites the golden
#define main todo_main
#include "todo.cpp"
#undef main

#include <cstdio>
#include <string>

#include "testing.hpp"

namespace kit = genv::testing;

namespace {

int failures = 0;

void check(const std::string& mismatch, const char* what) {
    if (mismatch.empty()) return;
    std::fprintf(stderr, "%s: %s\n", what, mismatch.c_str());
    ++failures;
}

}  // namespace

int main() {
    const int row_y = 35, add_x = 260;
    kit::type("Buy milk");  // the entry has the focus from the start
    kit::click(add_x, row_y);
    kit::type(
        "Call Zs\xF3"
        "fi");  // ó, one byte; Add gave the focus back to the entry
    kit::click(add_x, row_y);
    kit::close_window();
    if (kit::backlog() != 0) {
        std::fprintf(stderr, "the script is longer than SDL's queue holds\n");
        return 1;
    }

    // Under the dummy driver SDL paints its cursor into the frame; a real
    // screen would not show it there.
    gout.showmouse(false);
    kit::capture_stdout out;  // the list box prints the rows it shows
    const int status = todo_main();
    const std::string printed = out.stop();

    if (status != 0) {
        std::fprintf(stderr, "the example ended with %d\n", status);
        return 1;
    }
    check(printed == "0" ? "" : "printed \"" + printed + "\"", "the empty list at the start shows 0 rows");
    // the second item is selected, the first is not; the golden holds the rest
    check(kit::pixel_mismatch(gout, 300, 100, kit::selected_red), "the second row");
    check(kit::pixel_mismatch(gout, 300, 70, kit::black), "the first row");
    check(kit::compare(gout, TODO_GOLDEN_DIR "/two_items.bmp"), "the frame after two items");
    if (failures == 0) std::printf("test_todo: ok\n");
    return failures == 0 ? 0 : 1;
}
