// The graphics environment: one window, off-screen canvases, a blocking
// source of input events and stream-style drawing commands.
//
//   if (!gout.open(600, 600, false)) return 1;  // no window: no display
//   gout << move_to(10, 10) << color(255, 0, 0) << box(50, 20) << refresh;
//   event ev;
//   while (gin >> ev) { ... }                     // until the window's close
//
// A canvas owns a 32-bit surface (red in bits 16-23, green 8-15, blue 0-7),
// a pen that always lies on it, a drawing colour and an optional TrueType
// font; without a font, text uses the built-in 8 x 17 bitmap font of Windows-1250.
// The environment starts SDL and SDL_ttf before the first static that
// needs them and ends them after the last one (see detail::startup below).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// SDL's compiler flags on Windows (-Dmain=SDL_main, as pkg-config gives
// them) rename a program's main to SDL_main, for a main of SDL's own that
// sets SDL up first. The environment starts SDL itself, so a program keeps
// its own main, of either form. Only that renaming is undone.
#define GENV_MAIN_IS_(name) GENV_MAIN_IS_##name
#define GENV_MAIN_IS(name) GENV_MAIN_IS_(name)
#define GENV_MAIN_IS_SDL_main 1
#if GENV_MAIN_IS(main)
#undef main
#endif
#undef GENV_MAIN_IS_SDL_main
#undef GENV_MAIN_IS
#undef GENV_MAIN_IS_

struct SDL_Surface;
struct _TTF_Font;
typedef struct _TTF_Font TTF_Font;

namespace genv {

namespace detail {
class startup;
}

// A drawing surface with a pen. Every drawing operation needs a surface
// (a successful open); on a canvas without one they do nothing.
class canvas {
public:
    canvas();
    canvas(int w, int h);
    canvas(const canvas& c);
    canvas& operator=(const canvas&) = delete;
    virtual ~canvas();
    virtual void refresh();

    bool open(unsigned w, unsigned h);
    int x() const { return pen_x; }
    int y() const { return pen_y; }

    void set_color(int r, int g, int b);
    bool move_point(int dx, int dy);
    void draw_dot();
    void draw_line(int dx, int dy);
    // draw_line to the end point (x, y), whose offset from the pen may not fit an int.
    void draw_line_to(int x, int y);
    void draw_box(int dx, int dy);
    void draw_text(const std::string& s);

    // Calls draw_line or draw_box with a length (n pixels) in place of an
    // offset (n - 1 pixels towards the same side).
    template <typename T>
    void call_with_rel(T meth, int vec_x, int vec_y) {
        if (vec_x == 0 && vec_y == 0) return;
        (this->*meth)(vec_x - sgn(vec_x), vec_y - sgn(vec_y));
    }

    // -1 as x or y stands for 0, as w or h for the source's full size.
    void blitfrom(const canvas& c, int x, int y, int w, int h, int to_x, int to_y);
    bool save(const std::string& file) const;

    bool load_font(const std::string& file, int size, bool antialias);
    int twidth(const std::string& s) const;
    int cascent() const;
    int cdescent() const;

    // When set, black pixels of this canvas are not copied by blitfrom;
    // when cleared, they are copied again.
    void set_transparent(bool t);

    // For tests and tools: the surface's size (0 without one) and the
    // 32-bit word at (x, y), 0 off the surface.
    int width() const;
    int height() const;
    std::uint32_t pixel(int x, int y) const;

protected:
    template <typename T>
    int sgn(const T& a) {
        return a < 0 ? -1 : (a > 0 ? 1 : 0);
    }

    int pen_x = 0;
    int pen_y = 0;
    SDL_Surface* surface = nullptr;
    std::uint32_t pen_color = 0xFFFFFF;
    bool transparent = false;
    TTF_Font* font = nullptr;
    bool antialias = false;
    std::string font_file;
    int font_size = 0;

private:
    void draw_segment(long long dx, long long dy);
    void draw_builtin_text(const std::string& s);
    void draw_ttf_text(const std::string& s);
};

// The window, as a canvas whose refresh shows the frame.
class groutput : public canvas {
public:
    static groutput& instance();
    // Opens the window, or opens it anew at another size; false when there
    // is none (no display, or SDL refused the mode). A program without a
    // window still draws on canvases, but input has nothing to come from:
    // the wait fails at once (see grinput::wait_event).
    bool open(unsigned w, unsigned h, bool fullscreen);
    void refresh() override;
    void showmouse(bool show);
    void movemouse(int x, int y);
    void set_title(const std::string& title);

    // Frames. Drawing on the window is recorded, and refresh compares the
    // frame with the one before: an unchanged frame draws and uploads
    // nothing, a changed one draws again and uploads only the rectangles of
    // the commands that differ (the first frame after open is shown whole).
    // Rows that a list scrolled, drawn as the last frame drew them a few
    // rows away over a background both frames draw alike, are moved there
    // rather than drawn again.
    // The pen, the colour and every pixel read back (pixel, save, copies
    // from the window) are exactly what drawing at once would give.
    // set_recording(false) is a debug switch: the window is then drawn at
    // once and uploaded whole on every refresh. On by default.
    void set_recording(bool on);
    bool recording() const;

    // What the frames cost, counted from the start of the program.
    struct frame_stats {
        unsigned long frames = 0;         // refreshes of the window
        unsigned long unchanged = 0;      // of them, frames equal to the one before: nothing drawn or uploaded
        unsigned long uploads = 0;        // uploads of the window: one per refresh that changed it
        unsigned long rects = 0;          // rectangles uploaded
        unsigned long long uploaded = 0;  // pixels uploaded
        unsigned long long filled = 0;    // pixels written by boxes
        unsigned long long moved = 0;     // pixels moved from elsewhere in the window: rows a list scrolled
    };
    const frame_stats& stats() const;

    // One command of the last frame shown, in drawing order (none while
    // recording is off). x, y: a box's or copy's top-left corner, a line's
    // first pixel, the pen a text started from; w, h: the size of the box,
    // or of the rectangle that holds what the command may write.
    struct drawn {
        enum kind_t { dot, line, box, text, copy } kind = dot;
        int x = 0, y = 0, w = 0, h = 0;
        std::uint32_t colour = 0;
        std::string str;  // the text
    };
    std::vector<drawn> last_frame() const;

    // Parts of a frame, for a program that draws the same things frame after
    // frame, as a form draws its widgets. What is drawn between
    // begin_part(key) and end_part() is remembered with the frame under the
    // key, with the pen and the colour it left. In a later frame, while
    // recording, keep_part(key) takes that drawing from the last frame shown
    // into this one without drawing it again, leaves the pen and the colour
    // as drawing it left them, and returns true; the frame is then exactly
    // what drawing it again would give, and the comparison passes it over.
    // It returns false, and changes nothing, when the last frame shown has no
    // part under the key after the part last kept (parts are kept in the
    // order they were drawn), when the pen or the colour are not those the
    // part's drawing started from, when a font was loaded on the window
    // since, or when the frame has no room for it; the caller then draws the part
    // again. Keys are the caller's: one key, one drawing. A part that loads
    // a font, or whose drawing the frame's bounds cut off, is not remembered.
    void begin_part(std::uint64_t key);
    void end_part();
    bool keep_part(std::uint64_t key);
    // keep_part for keys[0], keys[1], ... in turn, up to the first it cannot
    // keep; returns how many it kept. Cheaper than one call each. It also
    // stops, without looking for it, at a key that is not the next part's
    // while the key after it is the part after that's: most often a drawing
    // that changed, under a key the last frame does not hold. The caller
    // draws that part and goes on with the keys after it.
    std::size_t keep_parts(const std::uint64_t* keys, std::size_t n);
    // Counts what changes the window: each drawing command recorded on it,
    // each kept part, each refresh, each font loaded and each reopening. While
    // it stays the same, the window shows the frame last refreshed, with
    // nothing drawn on it since.
    unsigned long long changes() const;

private:
    groutput();
    groutput(const groutput&) = delete;
    friend class detail::startup;
};

enum event_type { ev_key = 1, ev_mouse = 2, ev_timer = 3 };

enum button_t { btn_left = 1, btn_middle = 2, btn_right = 3, btn_wheelup = 4, btn_wheeldown = 5 };

// Key codes. A key that types a character gives the character's code: its
// Windows-1250 byte, or its code point where the code page lacks it. Other
// keys give the codes below or SDL's key value. A release gives minus the
// key's code, which for a character key is minus its SDL key value, the
// key's unshifted character: Shift+A gives 65, then -97.
//
// Ctrl with a letter A to Z, Shift held or not, gives the control character
// 1 to 26 on the press and minus the letter's lower-case value on the
// release: Ctrl+A gives 1 then -97, Ctrl+C 3 then -99, Ctrl+S 19 then -115.
// So Ctrl+H, Ctrl+I and Ctrl+M press as Backspace (8), Tab (9) and Enter
// (13) do; grinput::modifiers() tells whether Ctrl was held. Ctrl leaves a
// letter beyond ASCII as it is: Ctrl+ő gives 245.
enum keycode_t {
    key_tab = 9,
    key_backspace = 8,
    key_enter = 13,
    key_escape = 27,
    key_space = 32,
    key_up = 0x10000,
    key_down,
    key_right,
    key_left,
    key_insert,
    key_delete,
    key_home,
    key_end,
    key_pgup,
    key_pgdn,
    key_lshift,
    key_rshift,
    key_lctrl,
    key_rctrl,
    key_lalt,
    key_ralt,
    key_lwin,
    key_rwin,
    key_menu,
    key_numl,
    key_capsl,
    key_scrl,
    key_f0 = 0x20000,
    key_f1,
    key_f2,
    key_f3,
    key_f4,
    key_f5,
    key_f6,
    key_f7,
    key_f8,
    key_f9,
    key_f10,
    key_f11,
    key_f12,
    key_f13,
    key_f14,
    key_f15
};

// One input event. Presses carry positive key and button codes, releases
// the negated codes, a pointer motion button 0; unused fields are 0.
struct event {
    int keycode;
    int pos_x, pos_y;
    int button;
    int time;
    int type;
};

extern const event nullev;

// The modifiers held with a key event, as grinput::modifiers() gives them.
// mod_altgr is the third-level shift: the right Alt key where the keyboard
// layout makes it AltGr (it is mod_alt where it is a plain Alt), or a key of
// its own for that level.
enum modifier_t { mod_shift = 1, mod_ctrl = 2, mod_alt = 4, mod_altgr = 8 };

// The input side: events from the window and the timer, one at a time.
// Events are taken out of SDL as soon as it reads them, so a fast burst
// loses none, and they come out in the order they arrived. SIGINT and
// SIGTERM, which SDL turns into a quit, end input at the next wait or the
// one in progress, ahead of any events still queued.
class grinput {
public:
    static grinput& instance();
    // Blocks until the next event. After the window closed it returns
    // nullev at once, and gin tests false from then on. So it does while no
    // event can come: no window is open, no timer runs, no key repeats and
    // nothing is queued (events another thread pushed before the wait looked
    // count as queued, and come out first). Then gin tests false until a
    // later call, which looks again: a loop such as Form::run ends at once
    // rather than sleep for good when gout.open failed.
    grinput& wait_event(event& ev);
    // Never blocks: stores the next ready event and returns true, or stores
    // nullev and returns false when none is ready (or input has ended).
    // SDL events that give no event are consumed on the way.
    bool poll_event(event& ev);
    // Wakes a wait in progress so that it looks at SDL's queue again. A
    // thread other than the waiting one that calls SDL_PushEvent calls wake()
    // right after it; without it the event may wait for the next input.
    // Without a window or a timer, a wait that found nothing has already
    // failed: a thread that feeds a program with no window pushes before
    // the wait, or keeps a timer running.
    // Safe from any thread and from a signal handler.
    void wake();
    // Stops a running timer; with wait > 0 starts one firing every wait ms.
    void timer(int wait);
    // Key repeat, off until set: a key held down gives its press again
    // delay_ms after the press and then every interval_ms, with the same
    // code and no release in between, and one release at the end. The
    // newest key repeats; it stops when that key is released, another key
    // is pressed, a modifier key is released or the window loses the focus.
    // Modifier keys (the Windows keys among them) and lock keys never
    // repeat. A delay of 0 or less turns repeat off; an interval below 1
    // counts as 1. While a key repeats, the wait wakes for each repeat;
    // otherwise it sleeps as before.
    void key_repeat(int delay_ms, int interval_ms);
    // The modifiers held with the last key event, repeats included: mod_
    // bits, 0 before the first. So Alt+x (120 with mod_alt) can be told
    // from x, and Ctrl+I from Tab (both 9). A modifier key's press counts
    // itself, its release does not.
    int modifiers() const;
    // False once a wait failed: after the window's close or a quit signal,
    // or while no event can come (see wait_event).
    operator const void*() const { return quit ? nullptr : this; }

private:
    grinput();
    grinput(const grinput&) = delete;
    friend class detail::startup;
    bool next_event(event& ev, bool block);
    bool quit = false;
};

grinput& operator>>(grinput& inp, event& ev);

// Bound before any code runs; usable from the first detail::startup on.
extern groutput& gout;
extern grinput& gin;

namespace detail {
// A count of users of the environment, as <iostream> keeps for std::cout.
// Every file that includes this header holds one, built before anything the
// file defines after the include and destroyed after it. The first one built
// starts SDL and SDL_ttf and builds gout and gin; the last one destroyed ends
// them. So statics may use the environment in any file, linked in any order.
class startup {
public:
    startup();
    ~startup();
    startup(const startup&) = delete;
    startup& operator=(const startup&) = delete;
};
}  // namespace detail

static detail::startup genv_startup;

// The character set. Text is a string of bytes in Windows-1250, one byte a
// character: the built-in font draws those bytes, typed characters arrive as
// them, and a TrueType font draws them as the characters they stand for. For
// text written in UTF-8 (a literal in a source file, say):
//   gout << text(from_utf8("Köszön"));
// from_utf8 gives the bytes of UTF-8 text; a character the code page lacks
// becomes '?', and so does each broken piece of text that is not UTF-8.
std::string from_utf8(const std::string& s);
// The UTF-8 of Windows-1250 bytes. The five bytes the code page leaves
// unassigned (0x81 0x83 0x88 0x90 0x98) give the controls of their numbers.
std::string to_utf8(const std::string& s);
// What a TrueType font draws and measures for s: s itself when it is valid
// UTF-8 with at least one character beyond ASCII (so UTF-8 text keeps
// working), otherwise to_utf8(s).
std::string as_utf8(const std::string& s);

// The clipboard: X's CLIPBOARD selection on the window's own X connection,
// so text moves between the program and others. Text is the toolkit's
// bytes; other programs get it as UTF-8 (UTF8_STRING) or ISO 8859-1
// (STRING, '?' for what that lacks) and give it the same ways. Without an X
// window (the dummy driver, another driver, before open) the clipboard is
// the program's own store. set_clipboard makes the program the owner until
// another program takes it; false when the X server gave it to another.
// clipboard() gives the owner's text, waiting at most a second for its
// answer whatever else arrives meanwhile, and "" when there is none, no
// answer comes in time, it comes in pieces (X's INCR transfer, which only
// texts of hundreds of kilobytes need) or it is over the limit below.
// While it owns the clipboard or waits for an answer, the program answers
// only the requests the X server passes on, never those another client
// sends as events itself, and only into a property of the asking window,
// never of a window of its own. A request costs no wait for the server,
// and while a flood of them keeps over a thousand events queued, none is
// answered, so that the program's own input behind them comes through.
bool set_clipboard(const std::string& text);
std::string clipboard();

// The most another program's text may hold, in bytes as it comes (UTF-8,
// or ISO 8859-1 from an owner that gives only that; on Windows its UTF-8):
// 1 MiB (1048576) unless set otherwise. A larger text is refused whole
// without being read, and clipboard() gives "", so a paste into a
// TextField inserts nothing and leaves its text and selection as they
// were. The program's own text, while it owns the clipboard, is never cut.
void set_clipboard_limit(std::size_t bytes);
std::size_t clipboard_limit();

// Drawing commands, sent to a canvas with <<.
struct color {
    int red, green, blue;
    color(int r, int g, int b) : red(r), green(g), blue(b) {}
    void operator()(canvas& out) const { out.set_color(red, green, blue); }
};

struct move_to {
    int pos_x, pos_y;
    move_to(unsigned x, unsigned y) : pos_x(static_cast<int>(x)), pos_y(static_cast<int>(y)) {}
    // The offset to a target on the surface always fits an int; any other target is refused.
    void operator()(canvas& out) const {
        if (pos_x >= 0 && pos_y >= 0 && pos_x < out.width() && pos_y < out.height())
            out.move_point(pos_x - out.x(), pos_y - out.y());
    }
};

struct line {
    int vec_x, vec_y;
    line(int x, int y) : vec_x(x), vec_y(y) {}
    void operator()(canvas& out) const { out.call_with_rel(&canvas::draw_line, vec_x, vec_y); }
};

struct line_to {
    int pos_x, pos_y;
    line_to(unsigned x, unsigned y) : pos_x(static_cast<int>(x)), pos_y(static_cast<int>(y)) {}
    void operator()(canvas& out) const { out.draw_line_to(pos_x, pos_y); }
};

struct box {
    int vec_x, vec_y;
    box(int x, int y) : vec_x(x), vec_y(y) {}
    void operator()(canvas& out) const { out.call_with_rel(&canvas::draw_box, vec_x, vec_y); }
};

struct text {
    std::string str;
    text(const std::string& s) : str(s) {}
    text(char c) : str(1, c) {}
    void operator()(canvas& out) const { out.draw_text(str); }
};

void refresh(canvas& out);

template <typename Op>
canvas& operator<<(canvas& out, Op oper) {
    oper(out);
    return out;
}

}  // namespace genv
