// The window's frames: what the drawing on gout records, and the parts of
// the library that record and replay it. Internal to the library and its tests.
//
// While recording is on, the drawing operations on the window do not write
// pixels. They work out at once what they do to the pen, and append a
// command to the frame: the pixels it writes, the colour, and a rectangle
// that holds every pixel it can write. refresh compares the frame with the
// one before: where the two differ, it draws the new frame again, cut to the
// rectangles of the commands that differ, and uploads only those rectangles.
// Whatever reads the window first draws what is still pending. A frame that
// grows past its bounds (in commands, or in bytes: a few windows' worth of
// copies), or finds no memory to record a command, draws what is pending
// and that command at once, and the next refresh uploads the window whole.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics.hpp"

namespace genv::detail {

// A rectangle of columns x0..x1-1 and rows y0..y1-1.
struct rect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    long long area() const { return empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
};

inline rect meet(const rect& a, const rect& b) {
    return {a.x0 > b.x0 ? a.x0 : b.x0, a.y0 > b.y0 ? a.y0 : b.y0, a.x1 < b.x1 ? a.x1 : b.x1, a.y1 < b.y1 ? a.y1 : b.y1};
}
inline bool meets(const rect& a, const rect& b) { return !meet(a, b).empty(); }
inline bool holds(const rect& outer, const rect& inner) {
    return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}
inline rect join(const rect& a, const rect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {a.x0 < b.x0 ? a.x0 : b.x0, a.y0 < b.y0 ? a.y0 : b.y0, a.x1 > b.x1 ? a.x1 : b.x1, a.y1 > b.y1 ? a.y1 : b.y1};
}

// The canvas whose drawing is recorded (the window while recording is on), or null.
extern const canvas* recording_canvas;
inline bool recorded(const canvas* c) { return c != nullptr && c == recording_canvas; }

// The depth the window is opened with; 32 unless a test asks for another.
extern int window_bpp;

// Adding to the window's frame; the pen effects are the caller's.
void record_dot(int x, int y, std::uint32_t colour);
void record_line(int x, int y, long long dx, long long dy, long long steps, std::uint32_t colour);
void record_box(const rect& r, std::uint32_t colour);
// Built-in text from the pen (x, y); area holds every pixel it inks.
void record_text(int x, int y, const std::string& s, std::uint32_t colour, const rect& area, bool mixes);
// A rendered TrueType text, placed with its top-left corner at (x, y). The
// frame takes the image over. Blended text is never taken for the same as
// the text before it, since it mixes with what lies under it.
void record_image(SDL_Surface* image, int x, int y, const std::string& s, std::uint32_t colour, bool blended);
// A copy from another canvas: the source rectangle is taken now, so later
// drawing on the source does not reach a frame still pending; without
// memory for that, the copy is drawn at once.
void record_copy(SDL_Surface* source, const SDL_Rect& from, int to_x, int to_y, bool keyed);
// A new font on the window.
void font_changed();
// Draws what is pending, so that the window's pixels are what the drawing so far made them.
void flush();
// The window's surface is replaced by something else: forget every frame.
void forget(const canvas* c);
// The next refresh draws and uploads the whole frame, as after opening the window.
void forget_last_frame();
// Draws the current frame whole and starts the next one, without showing
// it: the next refresh uploads the whole window.
void draw_frame_unshown();

// Built-in text, laid out by the font's rules from the pen (pen_x, pen_y) on
// a surface of w x h pixels: moves the pen as drawing would and returns the
// rectangle of every pixel the text inks. mixes tells whether a glyph it
// draws has intensities between 0 and 15.
rect builtin_text_layout(int w, int h, int& pen_x, int& pen_y, const char* s, std::size_t n, bool& mixes);
// Where two built-in texts drawn from the same pen start to differ: every
// column left of the one returned holds the same pixels after either (their
// common start, up to a line break in either; pen_x when that is nothing).
int builtin_text_same_until(int pen_x, const char* a, std::size_t na, const char* b, std::size_t nb);
// Draws built-in text from the pen (pen_x, pen_y), writing only inside clip.
void builtin_text_draw(SDL_Surface* s, int pen_x, int pen_y, const char* text, std::size_t n, std::uint32_t colour,
                       const rect& clip);

// One step of the canvas's line: from (x, y) towards the end of the offset (dx, dy).
struct line_walk {
    int x, y;
    int sx, sy, straight_x, straight_y;
    long long lng, shrt, err = 0;
    line_walk(int x0, int y0, long long dx, long long dy)
        : x(x0),
          y(y0),
          sx(dx > 0 ? 1 : -1),
          sy(dy > 0 ? 1 : -1),
          straight_x((dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy) ? sx : 0),
          straight_y(straight_x != 0 ? 0 : sy),
          lng(straight_x != 0 ? (dx < 0 ? -dx : dx) : (dy < 0 ? -dy : dy)),
          shrt(straight_x != 0 ? (dy < 0 ? -dy : dy) : (dx < 0 ? -dx : dx)) {}
    // The point after (x, y); the walk moves there with advance().
    void next(int& nx, int& ny) {
        err += shrt;
        if (err >= lng) {
            nx = x + sx;
            ny = y + sy;
            err -= lng;
        } else {
            nx = x + straight_x;
            ny = y + straight_y;
        }
    }
};

// How many uploads went through SDL's own calls (an upload straight into
// the X window does not count): each may have talked to the window system
// beside Xlib's request count.
unsigned long uploads_through_sdl();

// Writes the rectangle r (inside s) with the colour, row by row.
void fill_rect(SDL_Surface* s, const rect& r, std::uint32_t colour);

// Colour conversion from a canvas's 0x00RRGGBB words into a surface of
// another layout, for the rectangle r of both (same size). Channels narrower
// than 8 bits keep their top bits, as SDL_MapRGB does; wider ones repeat the
// top bits below, so that 255 is the channel's full value.
void convert_rect(SDL_Surface* from, SDL_Surface* to, const rect& r);
// Whether a surface holds 0x00RRGGBB words itself.
bool canvas_layout(const SDL_PixelFormat* f);

}  // namespace genv::detail
