// What the tests share beyond the public test kit (genv::testing, called kit
// here): GoogleTest checks built on the kit's pixel checks, point sets read
// back from a canvas, the built-in font's glyph cells, the widget tests'
// window cleared to a colour no widget paints, SDL's own event records for
// the translation tests, and child processes, programs run to their end, the
// environment, a watchdog and temporary directories, alike on POSIX systems
// and Windows.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <pwd.h>
#endif

#include <array>
#include <bitset>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "graphics.hpp"
#include "testing.hpp"

namespace kit = genv::testing;

namespace support {

using kit::black;
using kit::chevron;
using kit::pressed_red;
using kit::selected_red;
using kit::white;

using kit::at;
using kit::fill;
using kit::hex;
// The colour of the window at (x, y), as 0xRRGGBB.
inline std::uint32_t at(int x, int y) { return kit::at(genv::gout, x, y); }

// ---- Checks --------------------------------------------------------------

// Success for "", else a failure that carries the kit's message.
inline ::testing::AssertionResult no_mismatch(const std::string& message) {
    if (message.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << message;
}
inline ::testing::AssertionResult pixel_is(const genv::canvas& c, int x, int y, std::uint32_t want) {
    return no_mismatch(kit::pixel_mismatch(c, x, y, want));
}
inline ::testing::AssertionResult pixel_is(int x, int y, std::uint32_t want) {
    return pixel_is(genv::gout, x, y, want);
}
// Every pixel of the window's columns x0..x1, rows y0..y1 has the colour.
inline ::testing::AssertionResult area_is(int x0, int y0, int x1, int y1, std::uint32_t want) {
    return no_mismatch(kit::area_mismatch(genv::gout, x0, y0, x1, y1, want));
}
// Whether some pixel of the window's columns x0..x1, rows y0..y1 has the colour.
bool has_colour(int x0, int y0, int x1, int y1, std::uint32_t colour);

// ---- Point sets ----------------------------------------------------------

using point = std::pair<int, int>;

// Every point of the canvas whose pixel is not `background`.
std::set<point> painted(const genv::canvas& c, std::uint32_t background = 0);
// Every point of columns x0..x1, rows y0..y1.
std::set<point> rect(int x0, int y0, int x1, int y1);
// Names the points that are in one set and not in the other.
::testing::AssertionResult same_points(const std::set<point>& got, const std::set<point>& want);

// ---- The built-in font's glyph cells -------------------------------------
//
// The built-in font puts byte k of a text whose origin is (x, baseline) in
// the cell of columns x + 8k .. x + 8k + 7, rows baseline - 13 .. baseline + 3.

// The shape of every glyph, bit r * 8 + k for column k of row r, read back
// from a small canvas it was drawn on.
class Glyphs {
public:
    static const Glyphs& get();
    bool ink(unsigned char c, int k, int r) const { return shapes[c][r * 8 + k]; }
    bool blank(unsigned char c) const { return shapes[c].none(); }

private:
    Glyphs();
    std::array<std::bitset<136>, 256> shapes;
};

// "" when the cell whose origin is (x, baseline) shows byte ch in white over
// `face`, else the first pixel that differs.
std::string cellMismatch(const genv::canvas& c, int x, int baseline, unsigned char ch, std::uint32_t face);
// How many cells of the window from the first on hold some pixel of the ink
// colour, up to the first that holds none: the length of a text of inked glyphs.
int inked_cells(int x, int baseline, std::uint32_t ink = white, int limit = 40);
// Compares what is now in the window's columns x0..x1, rows y0..y1 with what
// the text command alone paints there: s in white from (x, baseline) over the
// region filled with `face`. Leaves that reference drawing on the window.
::testing::AssertionResult text_drawn_as(int x0, int y0, int x1, int y1, int x, int baseline, const std::string& s,
                                         std::uint32_t face);

// ---- The widget tests' window --------------------------------------------

constexpr std::uint32_t backdrop = 0x2040C0;  // the cleared window; no widget paints it

// The 600 x 600 window opened once and painted with the backdrop before each test.
class Screen : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(kit::open_window(600, 600)) << "the window did not open"; }
    void SetUp() override { clear(); }
    static void clear() { kit::fill(genv::gout, backdrop); }
};

// Events as the input side delivers them, under the names the widget tests use.
inline genv::event key(int code) { return kit::key_event(code); }
inline genv::event mouse(int x, int y, int button) { return kit::mouse_event(x, y, button); }
inline genv::event press(int x, int y) { return kit::mouse_event(x, y, genv::btn_left); }
// Any record, field by field, junk in the unused fields included.
inline genv::event makeEvent(int type, int keycode, int x, int y, int button, int time) {
    genv::event ev;
    ev.keycode = keycode;
    ev.pos_x = x;
    ev.pos_y = y;
    ev.button = button;
    ev.time = time;
    ev.type = type;
    return ev;
}

// ---- Processes and files -------------------------------------------------

// Runs f in a child process and gives back what it returned, or how the
// child died: a crash then fails one check instead of ending every test.
//
// On POSIX systems the child is a fork. Windows has none: the child is the
// test program started again on the current test alone, which runs the test
// from its start up to this call, each earlier inChild of the test giving
// back what it gave here, and then runs f. So a test that calls inChild
// must take the same path every time it runs, up to its calls.
std::string inChild(const std::function<std::string()>& f);

#ifndef _WIN32
// The user a child gives root's rights up to; nullptr when there is none.
const passwd* nobody();
// In a child process: becomes user nobody, groups included; false when that failed.
bool become_nobody();
#endif

// A program run to its end, standard error dropped: its exit status (on
// POSIX systems 128 + the signal's number when a signal ended it; -1 when it
// did not start) and what it wrote to standard output, lines ended with LF
// (Windows' C library writes CR LF in text mode).
struct Outcome {
    int status;
    std::string out;
};
// Runs `program` with `args` in this process's environment, the names in
// `set` given their values and those in `unset` taken out.
Outcome run_program(const std::string& program, const std::vector<std::string>& args,
                    const std::vector<std::pair<std::string, std::string>>& set = {},
                    const std::vector<std::string>& unset = {});

// This process's environment: what the C library's getenv reads, and what
// child processes inherit.
void set_env(const std::string& name, const std::string& value);
void unset_env(const std::string& name);

// Ends the program with status 3 and a message naming `what` unless it is
// destroyed within `seconds`: a wait that never returns fails the test run
// instead of hanging it. On POSIX systems its thread blocks every signal, so
// that those a test sends reach the threads under test.
class Watchdog {
public:
    Watchdog(int seconds, const char* what);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread thread;
};

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes, even after it was made read-only.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Empty when no directory could be made.
    const std::filesystem::path& path() const { return dir; }
    // Removes the directories of every TempDir still alive, for a process
    // that ends without unwinding (a child that made its own).
    static void remove_live();

private:
    std::filesystem::path dir;
};

// A surface's pixels row by row, without the padding at the rows' ends, each
// in a word of its own however many bytes it takes; empty without a surface.
std::vector<std::uint32_t> surface_words(const SDL_Surface* s);
// "" where two images of rows `width` words long are the same, else how many
// words differ and the first of them, named `one` in a and `other` in b.
std::string first_difference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int width,
                             const char* one, const char* other);

}  // namespace support

// SDL event records as a window system would deliver them, for pushing into
// SDL's queue where a test is about the translation itself.
namespace sdlev {

inline SDL_Event key(Uint8 type, SDLKey sym, Uint16 unicode) {
    SDL_Event e{};
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.unicode = unicode;
    return e;
}

inline SDL_Event button(Uint8 type, Uint8 b, Uint16 x, Uint16 y) {
    SDL_Event e{};
    e.button.type = type;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.button = b;
    e.button.x = x;
    e.button.y = y;
    return e;
}

inline SDL_Event motion(Uint16 x, Uint16 y, Uint8 held) {
    SDL_Event e{};
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.state = held;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = 3;
    e.motion.yrel = -2;
    return e;
}

}  // namespace sdlev
