// What a recorded frame is made of, and the recorder that holds the pending
// frame and the last one shown: shared by the files of the window's frames
// (recording in frame.cpp, the comparison in frame_match.cpp, the window and
// its uploads in window.cpp). Internal to the library.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame.hpp"
#include "graphics.hpp"

namespace genv::detail {

enum class op : std::uint8_t { dot, line, box, text, image, copy };

struct command {
    op kind;
    bool matchable;  // false: what it writes depends on what lies under it
    std::uint32_t colour;
    int x, y;                 // dot, line: the first pixel; text: the pen; image, copy: top-left corner
    long long dx, dy, steps;  // line: the offset and the pixels plotted after the first; copy: steps 1 if keyed
    std::uint32_t at, len;    // text: its bytes in the frame's store
    std::uint64_t font;       // TrueType text: the font it was rendered with
    SDL_Surface* image;       // TrueType text, copy: what is blitted (owned)
    rect area;                // every pixel it writes lies here, on the surface
};

// A part of a frame (groutput::begin_part): its commands c0..c1-1, their
// text t0..t1-1 in the frame's store, what they hold, the font they were
// drawn with, and the pen and the colour they started from and left.
struct part {
    std::uint64_t key = 0;
    std::size_t c0 = 0, c1 = 0, t0 = 0, t1 = 0, bytes = 0;
    std::uint64_t font = 0;
    int pen_x = 0, pen_y = 0;
    std::uint32_t pen_color = 0;
    int start_x = 0, start_y = 0;  // the pen and the colour it was drawn from
    std::uint32_t start_color = 0;
    bool images = false;  // some of its commands hold an image
    bool whole = false;   // every one of its commands can be matched
};

// The commands of a frame in blocks of this many, for the search of those
// that meet a rectangle: it skips every block whose rectangle does not.
constexpr std::size_t block_commands = 16;

struct frame {
    std::vector<command> cmds;
    std::string text;
    std::size_t bytes = 0;    // what the commands hold: themselves, their text and their images
    std::vector<part> parts;  // in drawing order, never overlapping
    // Block k holds every pixel that commands k * block_commands .. up to
    // (k + 1) * block_commands - 1 write, of the first `indexed` commands
    // (index_blocks); whoever replaces commands below that says so.
    std::vector<rect> blocks;
    std::size_t indexed = 0;
    void clear() {
        for (command& c : cmds)
            if (c.image) SDL_FreeSurface(c.image);
        cmds.clear();
        text.clear();
        parts.clear();
        bytes = 0;
        indexed = 0;
    }
};

// Brings f's blocks up to all of its commands; false when there was no room.
bool index_blocks(frame& f);
// Commands a0..a1-1 of f were overwritten in place: their blocks are made again.
void reindex_blocks(frame& f, std::size_t a0, std::size_t a1);

// A frame that grows this big (a program that draws on the window and reads
// it back without refreshing, or copies onto it over and over) is drawn and
// dropped. Bytes count the commands, their text and their images: a frame
// holds a few windows' worth, so the pending frame and the last one shown
// keep some ten windows of copies at most, however many are made; and at
// least a megabyte, so that a small window's frames of many small commands
// are still compared.
constexpr std::size_t max_commands = 1 << 18;
constexpr std::size_t max_text = 1 << 22;
constexpr std::size_t frame_windows = 4;
constexpr std::size_t min_frame_bytes = 1 << 20;
// How many later boxes a box looks at for those that cover it.
constexpr std::size_t cover_reach = 32;
// More damage rectangles than this are uploaded as their bounding rectangle.
constexpr std::size_t max_rects = 32;
// The comparison of two frames: how many edits it follows on either side of
// a halving, and how many comparisons of commands it makes, before it takes
// the frames for different almost everywhere (frame_match.cpp).
constexpr long max_half_edits = 4096;
constexpr std::size_t match_budget_per_command = 8;
constexpr std::size_t match_budget_base = 1 << 18;

// Commands a0..a1-1 of the last frame and b0..b1-1 of the current one.
struct match_span {
    std::size_t a0, a1, b0, b1;
};

// A run of commands that the current frame draws as the last one did, each
// moved by dy rows (a list scrolled), over a box of the same place and colour
// in both (frame_match.cpp). The pixels of `to` are moved there from dy rows
// away before the damage is drawn, instead of drawing the run again.
struct moved_run {
    bool on = false;
    match_span run;                        // the run in last and in cur
    std::size_t under_a = 0, under_b = 0;  // the box under it in last and in cur
    int dy = 0;
    rect to;
};
// Runs shorter than this, or that would move fewer pixels, are drawn again.
constexpr std::size_t min_moved_commands = 3;
constexpr long long min_moved_pixels = 4096;
// How far from where two frames start to differ the first command of a moved
// run is looked for, on either side, and how many runs are tried.
constexpr std::size_t moved_reach = 32;
constexpr int moved_tries = 4;
// How far before a run the box under it is looked for.
constexpr std::size_t under_reach = 16;

struct recorder {
    groutput* owner = nullptr;      // the window, once opened
    SDL_Surface* window = nullptr;  // the window's surface
    SDL_Surface* own = nullptr;     // the surface drawn on, when the window's layout is another
    SDL_Surface* target = nullptr;  // what the frames are drawn on: own or window
    bool on = true;                 // the debug switch
    bool flips = false;             // a real double buffer: frames are flipped whole, never recorded
    bool over_sdl2 = false;         // SDL presents a partial upload only later, from a pump
    unsigned long sdl_uploads = 0;  // uploads through SDL's calls
    bool have_last = false;
    std::size_t applied = 0;  // commands of cur already drawn, by a flush
    std::uint64_t font_gen = 0;
    frame cur, last;
    groutput::frame_stats stats;
    unsigned long long changes = 0;  // groutput::changes

    // The part being drawn, and the frame it started in: one dropped since
    // (its bounds reached) leaves it unremembered.
    bool in_part = false;
    part open;
    unsigned long epoch = 0;  // counts the times cur was dropped
    unsigned long open_epoch = 0;
    // Parts of the last frame taken into this one, as spans of commands of
    // both, in order; the next part kept comes from last's parts from keep_from on.
    std::vector<match_span> kept;
    std::size_t keep_from = 0;
    std::vector<char> kept_whole;  // for each kept part: it has commands, and every one can be matched
    // A part is kept by reference, without copying it: its span of cur is
    // empty, at the place it takes among cur's own commands. The first use
    // that needs the frame whole (a read, a drop, a refresh that cannot
    // take cur into last in place) copies the parts in (materialize), and
    // the frame keeps the parts it keeps after that by copying them.
    // Parts kept one after the other, whose commands follow each other in
    // last, with nothing of cur's own between them, make one run.
    struct kept_ref {
        std::size_t part;   // the run's first part in last.parts
        std::size_t count;  // its parts
        std::size_t text;   // cur.text's size when it was kept
        std::size_t parts;  // the number of cur's own parts then
        bool matchable;     // every command of it can be matched
    };
    std::vector<kept_ref> kept_refs;
    bool kept_copied = false;
    frame spare;  // room for a frame rebuilt, holding nothing between uses
    std::vector<part> spare_parts;
    std::size_t last_garbage = 0;  // bytes of last.text that no command uses

    std::vector<char> old_match, new_match;  // which commands the comparison matched
    std::vector<long> fwd, bwd;              // its paths' furthest points, one a diagonal
    std::vector<match_span> todo;            // the parts of both frames it has still to compare
    moved_run moved;                         // a run the frame moves rather than draws, once the comparison found one
    std::vector<rect> damage, written, pieces, scratch;
    std::vector<std::uint32_t> hits, boxes;  // the commands being drawn that meet the clip, and their boxes
    std::vector<SDL_Rect> sdl_rects;

    rect whole() const { return {0, 0, target ? target->w : 0, target ? target->h : 0}; }
    std::size_t max_bytes() const {
        const std::size_t window = target ? static_cast<std::size_t>(target->w) * static_cast<std::size_t>(target->h) *
                                                target->format->BytesPerPixel
                                          : 0;
        return std::max(frame_windows * window, min_frame_bytes);
    }
    void set_recording() { recording_canvas = owner && target && on && !flips ? owner : nullptr; }
    void reset() {
        cur.clear();
        last.clear();
        last_garbage = 0;
        applied = 0;
        have_last = false;
        new_frame();
        ++epoch;
        ++changes;
    }
    // What a frame starts with: no part open, none kept.
    void new_frame() {
        in_part = false;
        moved.on = false;
        kept.clear();
        kept_whole.clear();
        kept_refs.clear();
        kept_copied = false;
        keep_from = 0;
    }
    // Room for the frames of a form of some hundred widgets, so that
    // drawing them allocates nothing frame after frame.
    void reserve() {
        for (frame* f : {&cur, &last}) {
            f->cmds.reserve(4096);
            f->text.reserve(1 << 16);
        }
        for (std::vector<rect>* v : {&damage, &written, &pieces, &scratch}) v->reserve(4096);
        hits.reserve(4096);
        boxes.reserve(4096);
        old_match.reserve(4096);
        new_match.reserve(4096);
        sdl_rects.reserve(max_rects + 1);
        fwd.reserve(2 * max_half_edits + 3);
        bwd.reserve(2 * max_half_edits + 3);
        todo.reserve(64);
        kept.reserve(1024);
        kept_whole.reserve(1024);
        kept_refs.reserve(1024);
        spare_parts.reserve(1024);
        spare.cmds.reserve(4096);
        spare.text.reserve(1 << 16);
        for (frame* f : {&cur, &last}) {
            f->parts.reserve(1024);
            f->blocks.reserve(4096 / block_commands);
        }
    }
};

// Never destroyed: statics of other files may draw on the window until the
// very end; the images it still holds go with the process.
recorder& rec();

// The comparison (frame_match.cpp): the rectangles of the commands of the
// last frame and of the current one that it leaves unmatched, merged, in
// r.damage. False when there was no room to compare the frames.
bool damage_of(recorder& r);

// The same for a frame that keeps parts by reference: only the commands
// between the kept parts are compared.
bool damage_of_kept(recorder& r);

// Kept parts by reference (frame_kept.cpp). Whether cur holds parts kept by
// reference that it does not copy.
inline bool kept_by_reference(const recorder& r) { return !r.kept_copied && !r.kept_refs.empty(); }
// Copies the parts cur keeps by reference into it, so that it holds the
// whole frame; false when there was no room, with the frame unchanged.
bool materialize(recorder& r);
// Takes cur, which keeps parts by reference, into last: last's commands
// between its kept parts become cur's own, in place where they have the same
// number. False when there was no room, with both frames unchanged.
bool splice_into_last(recorder& r);
// Appends a copy of part p of frame from, its commands, text and images, to
// frame to, whose room holds it, and returns the copy's place there.
part copy_part(frame& to, const frame& from, const part& p);
// Draws the frame that cur and the parts it keeps by reference make, in
// order, without recording it: for when there is no room for anything else.
void draw_kept_frame_directly(recorder& r);
// One command drawn on the frames' surface, cut to clip (frame.cpp).
void draw_command(recorder& r, const command& c, const char* text, const rect& clip);
// What a command holds in a frame's bytes.
inline std::size_t command_bytes(const command& c) {
    return sizeof(command) + c.len +
           (c.image ? static_cast<std::size_t>(c.image->pitch) * static_cast<std::size_t>(c.image->h) : 0);
}

// The window's uploads (window.cpp): the rectangles of the window, or all of it.
void upload(recorder& r, const std::vector<rect>& rs);
void upload_whole(recorder& r);

}  // namespace genv::detail
