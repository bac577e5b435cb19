// The Windows demo, as the Windows build makes it, under Wine in a real X
// server: Xvfb with the Hungarian layout, real pointer, wheel and key events
// from xdotool, the demo's standard output through a pipe, the data file
// read byte for byte, and the window read back as pixels.
//
// Text is the toolkit's Windows-1250 on Windows too: ő is 0xF5 and € is 0x80
// in the file, which ends its lines with "\n" as on every system; standard
// output is a text stream, whose lines end with CR LF on Windows. The demo
// prints "file letrehozva!" after each completed save, so an F1 and the wait
// for its confirmation mark the point where every earlier event has been
// handled; what the window shows of them is then read with no input after it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "demo_driver.hpp"
#include "form_facts.hpp"
#include "support.hpp"
#include "window_reader.hpp"
#include "wine.hpp"
#include "wine_suite.hpp"
#include "x11session.hpp"

namespace fs = std::filesystem;
using namespace demotest;
using namespace e2e;

namespace {

const char* const confirmation = "file letrehozva!\r\n";

// How long a frame may take to reach the X server once its event has been handled.
constexpr int show_ms = 3000;

struct expected_pixel {
    int x, y;
    std::uint32_t rgb;
    const char* what;
};

// Text in the built-in font, white on `face`, whose origin lies somewhere in
// columns x0..x1, rows (of the baseline) b0..b1.
struct expected_text {
    int x0, x1, b0, b1;
    std::string bytes;
    std::uint32_t face;
    const char* what;
};

using kit::black;
using kit::hex;
using kit::selected_red;
using kit::white;

// Whether the glyph cells of `bytes` from origin (x, baseline) are in the image.
bool text_at(const image& img, int x, int baseline, const std::string& bytes, std::uint32_t face) {
    const support::Glyphs& g = support::Glyphs::get();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        const int cx = x + 8 * static_cast<int>(i);
        for (int r = 0; r < 17; ++r)
            for (int k = 0; k < 8; ++k)
                if (img.at(cx + k, baseline - 13 + r) != (g.ink(c, k, r) ? white : face)) return false;
    }
    return true;
}

bool text_shown(const image& img, const expected_text& t) {
    for (int b = t.b0; b <= t.b1; ++b)
        for (int x = t.x0; x <= t.x1; ++x)
            if (text_at(img, x, b, t.bytes, t.face)) return true;
    return false;
}

std::string printable(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F) {
            out += c;
        } else {
            static const char digits[] = "0123456789ABCDEF";
            out += "\\x";
            out += digits[u >> 4];
            out += digits[u & 15];
        }
    }
    return out;
}

class WineDemo : public WineSuite, protected demo_driver<wine_program> {
protected:
    void SetUp() override {
        WineSuite::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(expect_built(WINDOWS_DEMO));
        std::string p = (fs::path(::testing::TempDir()) / "velorinth-wine-demo-XXXXXX").string();
        ASSERT_NE(::mkdtemp(p.data()), nullptr) << "mkdtemp " << p;
        dir = p;
    }

    void TearDown() override {
        app.reset();
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }

    void launch() {
        app = std::make_unique<wine_program>(*server, *wine, WINDOWS_DEMO, dir.string());
        std::string why;
        ASSERT_TRUE(app->started(600, 600, &why)) << why;
        drive(*server, *app, confirmation);
        // Nothing is drawn before the first event: a motion on no widget draws the form.
        move(empty_spot);
    }

    // Reads the window until it shows every pixel and text, or show_ms
    // passed; then fails for each that it does not show.
    void expect_shown(const std::vector<expected_pixel>& pixels, const std::vector<expected_text>& texts,
                      const char* when) {
        window_reader reader(server->display());
        std::string why;
        ASSERT_TRUE(reader.ok(&why)) << why;
        image img;
        std::vector<std::string> wrong;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(show_ms);
        do {
            wrong.clear();
            if (!reader.read(app->window(), {0, 0, 600, 600}, &img, &why)) {
                wrong.push_back(why);
            } else {
                for (const expected_pixel& p : pixels) {
                    const std::uint32_t got = img.at(p.x, p.y);
                    if (got != p.rgb)
                        wrong.push_back(std::string(p.what) + ": expected " + hex(p.rgb) + ", got " + hex(got) +
                                        " at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
                }
                for (const expected_text& t : texts)
                    if (!text_shown(img, t))
                        wrong.push_back(std::string(t.what) + ": expected \"" + printable(t.bytes) + "\" on " +
                                        hex(t.face) + " with its origin in columns " + std::to_string(t.x0) + ".." +
                                        std::to_string(t.x1) + ", baseline " + std::to_string(t.b0) + ".." +
                                        std::to_string(t.b1) + ", not found");
            }
            if (!wrong.empty()) sleep_ms(50);
        } while (!wrong.empty() && std::chrono::steady_clock::now() < end);
        for (const std::string& w : wrong) ADD_FAILURE() << when << ", " << w;
    }

    fs::path dir;
    std::unique_ptr<wine_program> app;
};

// Row slot i of a list box at (x, y): a text in it, on the given face.
expected_text row_text(int list_x, int list_y, int slot, const std::string& bytes, std::uint32_t face,
                       const char* what) {
    const int top = list_y + 30 * slot;
    return {list_x + 1, list_x + 12, top + 14, top + 28, bytes, face, what};
}

constexpr point names_row(int i) { return {400, 250 + 30 * i + 15}; }

TEST_F(WineDemo, ScriptedSessionSavesByteForByteAndShowsTheForm) {
    ASSERT_NO_FATAL_FAILURE(launch());
    const fs::path data = dir / "widgetItems.txt";

    // No widget has had the pointer yet: F1 still saves.
    ASSERT_NO_FATAL_FAILURE(save(1));
    EXPECT_EQ(read_file(data), file_of(5, -20, days_months, girl_names)) << "save 1, right after the start";

    // Typed with the Hungarian layout: ő has a key of its own, € is AltGr+U.
    click_at(on_text_box);
    type(std::string("\xC5\x91r \xE2\x82\xAC") + "9x");  // "őr €9x" in UTF-8, as a user types it
    keys({"BackSpace"});
    click_at(on_add);
    const std::string typed = std::string("\xF5r \x80") + "9";  // kept apart: 9 is a hex digit

    // The first list scrolled to line 4, then "Sunday" and "January" deleted.
    delete_sunday_and_january();
    EXPECT_TRUE(app->wait_for("6\r\n", 2, 20000)) << "expected two deletes to print 6, got \"" << app->output() << "\"";
    std::vector<std::string> list1 = {"Monday",   "Tuesday",   "Wednesday", "Thursday", "Friday",   "Saturday",
                                      "February", "March",     "April",     "May",      "June",     "July",
                                      "August",   "September", "October",   "November", "December", typed};

    // The second list: the wheel to line 1, a click on row slot 3 selects
    // "Natalie", Down twice takes the view a line on to "Caroline", Up back to "Emma".
    move(on_names);
    click(5, 3);
    click(4, 2);
    click_at(names_row(3));
    keys({"Down", "Down", "Up"});

    // Both spinners by their arrows and keys, against their bounds.
    click_at(spin1_up, 3);   // 8
    keys({"Down"});          // 7
    keys("Prior", 2);        // 27
    keys({"Next", "Up"});    // 18
    click_at(spin1_down);    // 17
    keys("Next", 2);         // 7: -3 would leave the range
    click_at(spin2_up, 2);   // -18
    keys("Prior", 7);        // 42: 52 would leave the range
    keys("Up", 9);           // 50, the upper bound
    click(1);                // still 50
    keys({"Next", "Down"});  // 39
    click(5, 2);             // the wheel does nothing to a spinner
    ASSERT_NO_FATAL_FAILURE(save(2));
    EXPECT_EQ(read_file(data), file_of(7, 39, list1, girl_names)) << "save 2, after the session";

    // The first list at line 4 with item 6 selected (row slot 2), the second
    // at line 2 with item 5 ("Emma", row slot 3), the typed text in its box.
    expect_shown(
        {
            {days_row(0).x, days_row(0).y, black, "first list, row slot 0"},
            {days_row(1).x, days_row(1).y, black, "first list, row slot 1"},
            {days_row(2).x, days_row(2).y, selected_red, "first list, row slot 2 selected"},
            {days_row(3).x, days_row(3).y, black, "first list, row slot 3"},
            {days_row(6).x, days_row(6).y, black, "first list, row slot 6"},
            {names_row(0).x, names_row(0).y, black, "second list, row slot 0"},
            {names_row(2).x, names_row(2).y, black, "second list, row slot 2"},
            {names_row(3).x, names_row(3).y, selected_red, "second list, row slot 3 selected"},
            {names_row(4).x, names_row(4).y, black, "second list, row slot 4"},
            {20, 50, white, "text box frame"},
            {21, 51, black, "text box face"},
        },
        {
            // the box is still active: its caret follows the text
            {21, 30, 60, 79, typed + "|", black, "the text box"},
            {21, 40, 95, 119, "7", black, "the first spinner"},
            {21, 40, 135, 159, "39", black, "the second spinner"},
            row_text(300, 10, 0, "Friday", black, "first list, row slot 0"),
            row_text(300, 10, 2, "February", selected_red, "first list, row slot 2"),
            row_text(300, 250, 0, "Emily", black, "second list, row slot 0"),
            row_text(300, 250, 3, "Emma", selected_red, "second list, row slot 3"),
            row_text(300, 250, 4, "Caroline", black, "second list, row slot 4"),
        },
        "after the session");

    // Idle: no event arrives for 5 s; the demo sleeps on its message queue
    // meanwhile, under Wine as in the kernel. (Wine's own handling of the
    // last input and of the reads of the window is given a second first,
    // and may still cost it a tick; a wait that polled would cost hundreds.)
    sleep_ms(1000);
    const long before = cpu_ticks(app->pid());
    sleep_ms(5000);
    const long after = cpu_ticks(app->pid());
    ASSERT_GE(before, 0);
    ASSERT_GE(after, 0);
    std::cout << "idle CPU: " << after - before << " clock ticks in 5 s" << std::endl;
    EXPECT_LE(after - before, 2) << "expected at most 2 clock ticks of processor time in 5 idle seconds";

    // The window's close button ends the demo: exit status 0, and all it printed.
    std::string why;
    ASSERT_TRUE(close_window(*server, app->window(), &why)) << why;
    const int status = app->ended(20000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "expected exit status 0 after the close, got " << describe_status(status);
    EXPECT_EQ(app->output(), std::string("75") + confirmation + "6\r\n6\r\n" + confirmation)
        << "the whole standard output";
}

}  // namespace
