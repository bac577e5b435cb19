// What the X server shows once a program has drawn its answer and gone back
// to waiting, with no input after the step that is checked: a frame must
// reach the window by itself, not with whatever input comes next.
//
//   - a refresh shortly after another (a table of gaps): the probe's red
//     square on its blue window;
//   - the first click of a new window, the pointer coming in from outside
//     with the click right behind its motion: the new value of the hello
//     example's counter, of the demo's spinner, the demo's list after a delete;
//   - two keys typed 2 ms apart into the demo's text box: the second letter.
//
// The window is read with XGetImage, polled for a bounded time, so a right
// answer is seen at once and a missing one fails after two seconds. What a
// click or a key should show comes from a run of the same program with
// further input after each step, motions over empty places that change
// nothing on the form and let any frame still held back out.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "form_facts.hpp"
#include "server_suite.hpp"
#include "support.hpp"
#include "window_reader.hpp"
#include "x11session.hpp"

using namespace e2e;
using demotest::point;

namespace {

// How long a frame may take to show without input.
constexpr int show_ms = 2000;
// A place on the screen outside every window of the tests.
constexpr point parked{1023, 767};

using clock_type = std::chrono::steady_clock;

int ms_since(clock_type::time_point t) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - t).count());
}

// Calls `done` every 10 ms until it holds or timeout_ms have passed; whether it held.
bool poll_for(int timeout_ms, const std::function<bool()>& done) {
    const auto start = clock_type::now();
    for (;;) {
        if (done()) return true;
        if (ms_since(start) >= timeout_ms) return false;
        sleep_ms(10);
    }
}

bool same(const image& a, const image& b) { return a.width == b.width && a.height == b.height && a.rgb == b.rgb; }

// A part of a window that holds nothing drawn yet: a new window starts black.
image black(const rect_on_screen& part) {
    image img;
    img.width = part.width;
    img.height = part.height;
    img.rgb.assign(3 * static_cast<std::size_t>(part.width) * part.height, 0);
    return img;
}

// The first pixel where `got` differs from `want`, in window coordinates, and how many differ.
std::string difference(const image& got, const image& want, const rect_on_screen& part) {
    if (got.width != want.width || got.height != want.height) return "the images differ in size";
    int count = 0;
    std::string first;
    for (int y = 0; y < got.height; ++y) {
        for (int x = 0; x < got.width; ++x) {
            if (got.at(x, y) == want.at(x, y)) continue;
            if (count++ == 0)
                first = "at (" + std::to_string(part.x + x) + ", " + std::to_string(part.y + y) + ") expected " +
                        kit::hex(want.at(x, y)) + ", got " + kit::hex(got.at(x, y));
        }
    }
    if (count == 0) return "no pixel differs";
    return std::to_string(count) + " pixels differ, the first " + first;
}

std::string describe(const rect_on_screen& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ")..(" + std::to_string(r.x + r.width - 1) + ", " +
           std::to_string(r.y + r.height - 1) + ")";
}

class OnScreen : public ServerSuite {
protected:
    void SetUp() override {
        ServerSuite::SetUp();
        if (HasFatalFailure()) return;
        reader = std::make_unique<window_reader>(server->display());
        std::string why;
        ASSERT_TRUE(reader->ok(&why)) << why;
    }

    void xdo(const std::vector<std::string>& args) {
        const run_result r = server->xdotool(args);
        std::string line;
        for (const auto& a : args) line += " " + a;
        ASSERT_EQ(r.status, 0) << "xdotool" << line << ": " << describe_status(r.status);
    }

    // Starts the program with the pointer parked outside its window and
    // waits until the window is shown.
    std::unique_ptr<demo> launch(const std::string& program, const std::vector<std::string>& args = {}) {
        xdo({"mousemove", std::to_string(parked.x), std::to_string(parked.y)});
        demo_options opt;
        opt.args = args;
        auto app = std::make_unique<demo>(*server, program, ::testing::TempDir(), opt);
        std::string why;
        if (!app->started(&why)) {
            ADD_FAILURE() << why;
            return nullptr;
        }
        rect_on_screen place;
        if (!poll_for(10000, [&] { return reader->place(app->window(), &place, &why); })) {
            ADD_FAILURE() << why;
            return nullptr;
        }
        int px = -1, py = -1;
        EXPECT_TRUE(reader->pointer(&px, &py));
        EXPECT_FALSE(place.contains(px, py))
            << "the pointer at (" << px << ", " << py << ") lies in the new window at " << describe(place);
        return app;
    }

    bool read(const demo& app, const rect_on_screen& part, image* out, std::string* why) {
        return reader->read(app.window(), part, out, why);
    }

    // Motions between two places on no widget, paced so that each is a
    // wake-up of its own: they change nothing on the form, but whatever the
    // program drew before them is on screen after them.
    void nudge(const demo& app, point a, point b) {
        for (const point& p : {b, a, b, a}) {
            sleep_ms(50);
            xdo({"mousemove", "--window", app.window(), std::to_string(p.x), std::to_string(p.y)});
        }
    }

    // The part of the window once it differs from `from` and then stays the
    // same for 150 ms; false, with the reason, when that did not come in 5 s.
    bool settled_after(const demo& app, const rect_on_screen& part, const image& from, image* out, std::string* why) {
        image now;
        std::string read_error;
        *out = {};
        auto since = clock_type::now();
        const bool done = poll_for(5000, [&] {
            if (!read(app, part, &now, &read_error)) return false;
            if (same(now, from)) {
                *out = {};
                return false;
            }
            if (!same(now, *out)) {
                *out = now;
                since = clock_type::now();
                return false;
            }
            return ms_since(since) >= 150;
        });
        if (!done)
            *why = !read_error.empty() ? read_error
                                       : "the window's " + describe(part) +
                                             (same(now, from) ? " did not change in 5 s" : " kept changing for 5 s");
        return done;
    }

    // Polls the part of the window for up to show_ms until it looks like
    // `want`; false, with what it showed last in `got`.
    bool shows(const demo& app, const rect_on_screen& part, const image& want, image* got, std::string* why,
               int timeout_ms = show_ms) {
        return poll_for(timeout_ms, [&] { return read(app, part, got, why) && same(*got, want); });
    }

    void end(demo& app) {
        const int status = app.terminate(10000);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "expected exit status 0 after SIGTERM, got " << describe_status(status);
    }

    // For a suite on a server of its own kind, in place of the shared one.
    static void start_server(int depth, std::vector<std::string> options = {}) {
        server = std::make_unique<xserver>(depth, std::move(options));
        server_error.clear();
        if (!server->start(&server_error)) server.reset();
    }

    std::unique_ptr<window_reader> reader;
};

// ---- A refresh shortly after another ---------------------------------------

constexpr std::uint32_t blue = 0x0000FF, red = 0xFF0000;
constexpr rect_on_screen probe_window{0, 0, 300, 200}, red_square{100, 60, 20, 20};

// What differs from the probe's picture: the red square on blue.
std::string probe_mismatch(const image& img) {
    int not_red = 0, not_blue = 0;
    std::string first_red, first_blue;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const bool in = red_square.contains(x, y);
            const std::uint32_t got = img.at(x, y);
            if (got == (in ? red : blue)) continue;
            std::string& first = in ? first_red : first_blue;
            if ((in ? not_red++ : not_blue++) == 0)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + kit::hex(got);
        }
    }
    std::string out;
    if (not_red)
        out = std::to_string(not_red) + " of the " + std::to_string(red_square.width * red_square.height) +
              " pixels of the red square " + describe(red_square) + " are not " + kit::hex(red) + ", the first " +
              first_red;
    if (not_blue)
        out += (out.empty() ? "" : "; ") + std::to_string(not_blue) + " pixels outside it are not " + kit::hex(blue) +
               ", the first " + first_blue;
    return out;
}

class Probe : public OnScreen {
protected:
    // The probe, started with the gap, once it printed that it has drawn.
    std::unique_ptr<demo> drawn_probe(int gap, const std::vector<std::string>& more = {}) {
        std::vector<std::string> args = {std::to_string(gap)};
        args.insert(args.end(), more.begin(), more.end());
        std::unique_ptr<demo> probe = launch(ON_SCREEN_PROBE, args);
        if (!probe) return nullptr;
        if (!probe->wait_for("drawn\n", 1, 20000)) {
            ADD_FAILURE() << "the probe printed \"" << probe->output() << "\"";
            return nullptr;
        }
        return probe;
    }

    // Polls the probe's window until it shows the red square on blue; what
    // it showed otherwise, empty when it did.
    std::string picture_within(const demo& probe, int timeout_ms) {
        image img;
        std::string why, wrong = "the window was never read";
        if (poll_for(timeout_ms, [&] {
                if (!read(probe, probe_window, &img, &why)) return false;
                wrong = probe_mismatch(img);
                return wrong.empty();
            }))
            return "";
        return wrong + (why.empty() ? "" : "; " + why);
    }

    void second_frame_shows(int gap) {
        std::unique_ptr<demo> probe = drawn_probe(gap);
        ASSERT_NE(probe, nullptr);
        const auto start = clock_type::now();
        const std::string wrong = picture_within(*probe, show_ms);
        EXPECT_EQ(wrong, "") << "refreshed " << gap
                             << " ms after the window's first refresh, then no input: " << show_ms << " ms later "
                             << wrong;
        if (wrong.empty())
            std::cout << "gap " << gap << " ms: the square showed " << ms_since(start) << " ms after \"drawn\"\n";
        end(*probe);
    }
};

class RefreshGap : public Probe, public ::testing::WithParamInterface<int> {};

TEST_P(RefreshGap, TheSecondFrameShowsWithoutInput) { second_frame_shows(GetParam()); }

const auto gap_name = [](const ::testing::TestParamInfo<int>& info) {
    return "gap_" + std::to_string(info.param) + "ms";
};

INSTANTIATE_TEST_SUITE_P(Gaps, RefreshGap, ::testing::Values(0, 1, 2, 5, 10, 16, 20, 33, 50), gap_name);

// A window opened again at another size: the frames go to the new one.
using Reopen = Probe;

TEST_F(Reopen, TheNewWindowShowsItsFrames) {
    std::unique_ptr<demo> probe = drawn_probe(2, {"reopen"});
    ASSERT_NE(probe, nullptr);
    const std::string wrong = picture_within(*probe, show_ms);
    EXPECT_EQ(wrong, "") << "after a 200 x 100 window was opened again as 300 x 200, no input: " << show_ms
                         << " ms later " << wrong;
    end(*probe);
}

// On a screen of 16 bits a pixel the window cannot show the canvas's words
// as they are: frames are converted and go through SDL's own upload (over
// SDL2 a present that SDL makes only later, from a pump).
class RefreshGapDepth16 : public RefreshGap {
protected:
    static void SetUpTestSuite() { start_server(16); }
};

TEST_P(RefreshGapDepth16, TheSecondFrameShowsWithoutInput) { second_frame_shows(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Gaps, RefreshGapDepth16, ::testing::Values(0, 2, 10), gap_name);

// A server that shares no memory with its clients, as a remote one: over
// SDL2 each rectangle travels through the connection.
const std::vector<std::string> no_shared_memory = {"-extension", "MIT-SHM"};

class RefreshGapNoSharedMemory : public RefreshGap {
protected:
    static void SetUpTestSuite() { start_server(24, no_shared_memory); }
};

TEST_P(RefreshGapNoSharedMemory, TheSecondFrameShowsWithoutInput) { second_frame_shows(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Gaps, RefreshGapNoSharedMemory, ::testing::Values(0, 2, 10), gap_name);

// ---- A window that was covered ---------------------------------------------

class Exposure : public Probe {
protected:
    void covered_window_shows_again() {
        std::unique_ptr<demo> probe = drawn_probe(0);
        ASSERT_NE(probe, nullptr);
        ASSERT_EQ(picture_within(*probe, show_ms), "") << "before the window was covered";
        rect_on_screen place;
        std::string why;
        ASSERT_TRUE(reader->place(probe->window(), &place, &why)) << why;
        ASSERT_TRUE(reader->cover(place, 100));
        const std::string wrong = picture_within(*probe, show_ms);
        EXPECT_EQ(wrong, "") << "covered for 100 ms by a window of another program, then uncovered, no input: "
                             << show_ms << " ms later " << wrong;
        end(*probe);
    }
};

TEST_F(Exposure, WhatWasCoveredShowsAgainWithoutInput) { covered_window_shows_again(); }

class ExposureNoSharedMemory : public Exposure {
protected:
    static void SetUpTestSuite() { start_server(24, no_shared_memory); }
};

TEST_F(ExposureNoSharedMemory, WhatWasCoveredShowsAgainWithoutInput) { covered_window_shows_again(); }

// ---- The first click of a new window ---------------------------------------

struct first_click {
    const char* name;
    const char* program;
    point target;          // where the motion from outside ends and the click lands
    rect_on_screen shows;  // where the click's answer shows
    point empty_a, empty_b;
    const char* what;
};

const first_click first_clicks[] = {
    {"hello_button", HELLO_EXAMPLE, {60, 65}, {0, 85, 300, 65}, {280, 140}, {285, 20}, "the counter under the button"},
    {"demo_spinner_up",
     VELORINTH_DEMO,
     demotest::spin1_up,
     {20, 90, 60, 30},
     demotest::empty_spot,
     {580, 560},
     "the first spinner"},
    {"demo_delete_button",
     VELORINTH_DEMO,
     demotest::on_del,
     {300, 10, 200, 210},
     demotest::empty_spot,
     {580, 560},
     "the first list"},
};

class FirstClick : public OnScreen, public ::testing::WithParamInterface<first_click> {
protected:
    void click_from_outside(const demo& app, point p) {
        // One command: the click follows the motion at once.
        xdo({"mousemove", "--window", app.window(), std::to_string(p.x), std::to_string(p.y), "click", "1"});
    }
};

TEST_P(FirstClick, TheNewValueShowsWithoutInput) {
    const first_click& c = GetParam();

    // The look before and after the click, with further input after each step.
    image before, after;
    {
        std::unique_ptr<demo> ref = launch(c.program);
        ASSERT_NE(ref, nullptr);
        std::string why;
        ASSERT_NO_FATAL_FAILURE(
            xdo({"mousemove", "--window", ref->window(), std::to_string(c.empty_a.x), std::to_string(c.empty_a.y)}));
        ASSERT_NO_FATAL_FAILURE(nudge(*ref, c.empty_a, c.empty_b));
        ASSERT_TRUE(settled_after(*ref, c.shows, black(c.shows), &before, &why)) << "drawing the form: " << why;
        ASSERT_NO_FATAL_FAILURE(click_from_outside(*ref, c.target));
        ASSERT_NO_FATAL_FAILURE(nudge(*ref, c.empty_a, c.empty_b));
        ASSERT_TRUE(settled_after(*ref, c.shows, before, &after, &why)) << "the click on " << c.what << ": " << why;
        end(*ref);
    }

    // A new window, the pointer outside it; the motion and the click come
    // together, and nothing after them.
    std::unique_ptr<demo> app = launch(c.program);
    ASSERT_NE(app, nullptr);
    sleep_ms(300);
    ASSERT_NO_FATAL_FAILURE(click_from_outside(*app, c.target));
    image got;
    std::string why;
    const bool right = shows(*app, c.shows, after, &got, &why);
    std::string which = "neither the look before the click nor after it";
    if (got.rgb.empty())
        which = "nothing readable";
    else if (same(got, before))
        which = "the look before the click";
    else if (same(got, black(c.shows)))
        which = "black: the form not drawn";
    EXPECT_TRUE(right) << c.what << " " << describe(c.shows) << ", " << show_ms
                       << " ms after the first click of a new window with no input after it, shows " << which << ": "
                       << difference(got, after, c.shows) << (why.empty() ? "" : "; " + why);
    end(*app);
}

INSTANTIATE_TEST_SUITE_P(Programs, FirstClick, ::testing::ValuesIn(first_clicks),
                         [](const ::testing::TestParamInfo<first_click>& info) {
                             return std::string(info.param.name);
                         });

// ---- Two quick keys -------------------------------------------------------

class QuickKeys : public OnScreen {};

TEST_F(QuickKeys, TheSecondLetterShowsWithoutInput) {
    using demotest::empty_spot;
    using demotest::on_text_box;
    constexpr point other_empty{580, 560};
    constexpr rect_on_screen box{20, 50, 120, 30};
    const auto move = [this](const demo& app, point p) {
        xdo({"mousemove", "--window", app.window(), std::to_string(p.x), std::to_string(p.y)});
    };
    const auto focus_box = [&](const demo& app) {
        move(app, empty_spot);
        sleep_ms(50);
        xdo({"mousemove", "--window", app.window(), std::to_string(on_text_box.x), std::to_string(on_text_box.y),
             "click", "1"});
        nudge(app, empty_spot, other_empty);
    };

    // The box focused, with "a", with "ab": typed slowly, further input after each.
    image focused, one, two;
    {
        std::unique_ptr<demo> ref = launch(VELORINTH_DEMO);
        ASSERT_NE(ref, nullptr);
        std::string why;
        image unfocused;
        ASSERT_NO_FATAL_FAILURE(move(*ref, empty_spot));
        ASSERT_NO_FATAL_FAILURE(nudge(*ref, empty_spot, other_empty));
        ASSERT_TRUE(settled_after(*ref, box, black(box), &unfocused, &why)) << "drawing the form: " << why;
        ASSERT_NO_FATAL_FAILURE(focus_box(*ref));
        ASSERT_TRUE(settled_after(*ref, box, unfocused, &focused, &why)) << "the click on the text box: " << why;
        ASSERT_NO_FATAL_FAILURE(xdo({"type", "--delay", "40", "a"}));
        ASSERT_NO_FATAL_FAILURE(nudge(*ref, empty_spot, other_empty));
        ASSERT_TRUE(settled_after(*ref, box, focused, &one, &why)) << "typing \"a\": " << why;
        ASSERT_NO_FATAL_FAILURE(xdo({"type", "--delay", "40", "b"}));
        ASSERT_NO_FATAL_FAILURE(nudge(*ref, empty_spot, other_empty));
        ASSERT_TRUE(settled_after(*ref, box, one, &two, &why)) << "typing \"b\" after \"a\": " << why;
        end(*ref);
    }

    std::unique_ptr<demo> app = launch(VELORINTH_DEMO);
    ASSERT_NE(app, nullptr);
    ASSERT_NO_FATAL_FAILURE(focus_box(*app));
    image got;
    std::string why;
    ASSERT_TRUE(shows(*app, box, focused, &got, &why, 5000))
        << "the focused text box " << describe(box)
        << " did not show even after further input: " << difference(got, focused, box)
        << (why.empty() ? "" : "; " + why);
    sleep_ms(200);

    ASSERT_NO_FATAL_FAILURE(xdo({"type", "--delay", "2", "ab"}));
    why.clear();
    const bool right = shows(*app, box, two, &got, &why);
    const char* which = same(got, one)       ? "only the first letter"
                        : same(got, focused) ? "neither letter"
                                             : "neither \"a\" nor \"ab\"";
    EXPECT_TRUE(right) << "the text box " << describe(box) << ", " << show_ms
                       << " ms after \"ab\" typed 2 ms apart with no input after it, shows " << which << ": "
                       << difference(got, two, box) << (why.empty() ? "" : "; " + why);
    end(*app);
}

}  // namespace
