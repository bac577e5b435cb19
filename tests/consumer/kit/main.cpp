// An outside program's test of its own form, with the installed kit and a
// plain main: type a name, click Add, and check the list, the pixels and
// what the list box printed (the rows it shows, 4 of 5 names).
#include <velorinth/button.hpp>
#include <velorinth/form.hpp>
#include <velorinth/listbox.hpp>
#include <velorinth/testing.hpp>
#include <velorinth/textbox.hpp>

#include <cstdio>
#include <string>

namespace kit = genv::testing;

namespace {

int failures = 0;

void check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    if (!ok) ++failures;
}

void check_pixel(int x, int y, std::uint32_t want, const std::string& what) {
    const std::string m = kit::pixel_mismatch(genv::gout, x, y, want);
    check(m.empty(), what + (m.empty() ? "" : ": " + m));
}

}  // namespace

int main() {
    if (!kit::open_window(300, 200)) return 1;
    kit::capture_stdout out;
    TextBox name(10, 10, 150, 30, "");
    ListBox names(10, 50, 200, 120, {"Bea", "Cili", "Dani", "Emma", "Feri"}, 4);
    Button add(170, 10, 60, 30, "Add", [&] { names.addElement(name.getIncludedText()); });
    const std::string printed = out.stop();

    Form form;
    form.setBackground(0, 0, 80);
    form.add(name);
    form.add(names);
    form.add(add);

    kit::click(20, 20);
    kit::type("Anna");
    kit::click(190, 20);
    const std::size_t handled = kit::run(form);

    check(printed == "4", "the list box printed its rows, \"" + printed + "\"");
    check(handled == 14, "14 events handled, " + std::to_string(handled));
    check(names.getContainerSize() == 6 && names.getContainerElement(5) == "Anna", "Anna is at the end of the list");
    check(form.focus() == &add, "the button has the focus");
    check_pixel(170, 10, kit::white, "the button's frame");
    check_pixel(171, 11, kit::black, "the button's face after the release");
    check_pixel(150, 55, kit::selected_red, "the selected first row");
    check_pixel(250, 150, 0x000050, "the background");
    return failures == 0 ? 0 : 1;
}
