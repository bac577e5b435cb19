// Testing forms without a screen or a person: input scripted through the
// real event path, a non-blocking run of a form, pixel checks against
// colours and golden images, and standard output caught around a call.
//
//   genv::testing::open_window();
//   Form form;  ...add widgets...
//   genv::testing::type("Tej");
//   genv::testing::click(200, 35);
//   genv::testing::run(form);                       // every queued event, then returns
//   std::string diff = genv::testing::compare(genv::gout, "golden/after_add.bmp");
//
// Input goes into SDL's own queue as the window system would deliver it and
// is read back through the input object, so the key translation is the one
// a real keyboard meets. Under SDL_VIDEODRIVER=dummy nothing needs a display.
// The kit reports through return values ("" or false when something is
// wrong), so it fits GoogleTest as well as a plain main.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "form.hpp"
#include "graphics.hpp"

namespace genv::testing {

// ---- Input ---------------------------------------------------------------
//
// Each call queues SDL events and returns whether it did; false means the
// input cannot come from SDL (nothing is queued then). Events stay queued
// until run or next_event reads them; more than SDL's queue holds wait in
// the kit and follow in order. The kit is called from the thread that runs
// the form.

// A press and its release of one key, given by the code the event carries:
// a character in Windows-1250 (1..255 but the five bytes the code page
// leaves unassigned, 0x81 0x83 0x88 0x90 0x98), another Unicode character
// (256..65535, those Windows-1250 has excepted), or a key_ code that a key
// produces (key_up .. key_scrl, key_f1 .. key_f15; key_f0 comes from no key).
// ASCII keys carry their SDL key value, other characters their Unicode code
// point. Without a modifier held, the code is the character: key('A') gives
// 65 and then -65.
//
// The modifier keys (key_lshift, key_rshift, key_lctrl, key_rctrl,
// key_lalt, key_ralt) are held from their key_press to their key_release,
// and every key sent meanwhile reads as from a keyboard with them held:
// gin.modifiers() gives their mod_ bits with it, and a letter is the key of
// its lower case, which Ctrl makes the control character and otherwise Shift
// the upper case. So with Shift held key('a') gives 65 and then -97 with
// mod_shift, with Ctrl held key('s') gives 19 and then -115 with mod_ctrl,
// Ctrl+Shift gives 19 too. Ctrl makes the other ASCII characters what X
// makes of them (key('[') gives 27, key('3') 27, key('8') 127); Shift and
// Alt leave every character but a letter as it is, since what they make of
// one depends on the keyboard's layout: send the shifted character itself.
// key(key_lctrl) alone presses and releases Ctrl, holding nothing after.
bool key(int code);
bool key_press(int code);
bool key_release(int code);
// key() for each byte of text, taken as Windows-1250; false when a byte
// that no key types (0 and the five unassigned ones) was left out.
bool type(const std::string& text);

// Mouse input at window coordinates 0..65535.
bool move(int x, int y);
bool press(int x, int y, int button = btn_left);
bool release(int x, int y, int button = btn_left);
// A motion to (x, y), a press there and its release.
bool click(int x, int y, int button = btn_left);
// One notch of the wheel at (x, y): btn_wheelup or btn_wheeldown, pressed and released.
bool wheel(int x, int y, int button);

// One timer event, as the periodic timer sends it: time is SDL_GetTicks()
// when not given.
void timer_tick();
void timer_tick(int time);

// The window's close, behind everything queued so far: a program's own loop
// (Form::run, while (gin >> ev)) ends when it arrives. Input stays ended for
// the rest of the process. Such a loop blocks once SDL's queue is empty, so
// everything it is to read must fit that queue: backlog() is 0.
void close_window();

// ---- Running -------------------------------------------------------------

// Hands every queued event to form.pass, also those queued while it runs,
// until none is left; never waits. Returns how many events it handed on.
std::size_t run(Form& form);
// The next queued event, without waiting; false when none is queued.
bool next_event(event& ev);
// Events queued by the kit that SDL's queue has not taken yet.
std::size_t backlog();
// Drops every queued event: the kit's, SDL's and those the input side
// has taken from SDL; the modifier keys held are let go, without events.
void clear_events();

// Events as the input side delivers them, for handing to a widget directly.
event key_event(int code);
event mouse_event(int x, int y, int button);
event timer_event(int time);
bool same_event(const event& a, const event& b);
// "{type 1, keycode 245, pos (0, 0), button 0, time 0}"
std::string describe(const event& ev);

// ---- Pixels --------------------------------------------------------------

// The colours of the widgets' shared look, as 0xRRGGBB.
constexpr std::uint32_t white = 0xFFFFFF;
constexpr std::uint32_t black = 0x000000;
constexpr std::uint32_t pressed_red = 0xFF0000;   // a pressed button's face
constexpr std::uint32_t selected_red = 0xFA0000;  // the selected list row's face
constexpr std::uint32_t chevron = 0xFAFAFA;       // the numeric up-down's arrows

// Opens the window at w x h unless it is open at that size already, and
// hides the mouse cursor, which SDL would otherwise paint into the frame
// under the dummy driver.
bool open_window(unsigned w = 600, unsigned h = 600);
// Paints the whole canvas in one colour.
void fill(canvas& c, std::uint32_t colour);
// The colour at (x, y) as 0xRRGGBB, without the unused top byte.
std::uint32_t at(const canvas& c, int x, int y);
// "0xRRGGBB"
std::string hex(std::uint32_t colour);

// "" when (x, y) has the colour, else "expected 0xRRGGBB, got 0xRRGGBB at (x, y)".
std::string pixel_mismatch(const canvas& c, int x, int y, std::uint32_t want);
// "" when columns x0..x1, rows y0..y1 all have the colour, else the first
// pixel in row order that has not, as pixel_mismatch names it.
std::string area_mismatch(const canvas& c, int x0, int y0, int x1, int y1, std::uint32_t want);

// "" when every pixel of c equals the BMP image golden_bmp. Otherwise
// "N pixels differ, first at (x, y): expected 0xRRGGBB, got 0xRRGGBB", the
// first in row order, and golden_bmp + ".diff.bmp" is written: the golden,
// the canvas and the differing pixels in magenta over a dimmed golden, side
// by side. A missing or unreadable golden and a size mismatch say so. With
// VELORINTH_UPDATE_GOLDEN=1 in the environment the canvas is written as the
// golden instead (directories included) and the result is "" unless that fails.
std::string compare(const canvas& c, const std::string& golden_bmp);

// ---- Output --------------------------------------------------------------

// While it lives, everything written to file descriptor 1 (printf,
// std::cout, write(1, ...)) goes to a temporary file instead of the terminal.
// Captures nest; each restores the output it found.
class capture_stdout {
public:
    capture_stdout();
    ~capture_stdout();
    capture_stdout(const capture_stdout&) = delete;
    capture_stdout& operator=(const capture_stdout&) = delete;

    // What was printed since the capture began or since the last take.
    std::string take();
    // Gives the output back, ending the capture early, and returns what was
    // not taken yet. A check that fails prints to standard output too, so
    // a test stops the capture before it checks what was printed.
    std::string stop();
    // False when the output could not be redirected (take() then gives "").
    bool active() const { return file != nullptr; }

private:
    int saved = -1;
    std::FILE* file = nullptr;
    long taken = 0;  // how much of the file take() has given out
};

}  // namespace genv::testing
