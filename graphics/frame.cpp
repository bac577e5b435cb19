// The window's frames: recording the drawing on gout, and drawing a frame
// again only where the comparison with the one before (frame_match.cpp)
// finds them different. The window's opening and its uploads are in
// window.cpp, the conversion into a window of another pixel layout in
// pixel_layout.cpp.
//
// Why the pixels stay what immediate drawing makes them. Every command here
// but two kinds writes pixels whose values do not depend on what lies under
// them (boxes, lines, dots, one-bit glyphs, solid TrueType text, copies).
// After a refresh each pixel of the window holds what the last of the
// frame's commands that writes it wrote. Take the next frame, and match its
// commands with the last frame's in order, equal with equal. A pixel outside
// the rectangles of the commands left unmatched is written, in both frames,
// only by matched commands, in the same order, so the new frame would write
// there what is there already. Inside those rectangles the new frame is
// drawn again over the last one, cut to them, exactly as it would be drawn
// whole. Blended text and glyphs with mixed intensities depend on what lies
// under them; they never match, so they are always drawn again.
#include "frame_record.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "graphics.hpp"
#include "platform.hpp"
#include "surface_access.hpp"

namespace genv {

namespace detail {
const canvas* recording_canvas = nullptr;

recorder& rec() {
    static recorder* r = new recorder;
    return *r;
}
}  // namespace detail

namespace {

using detail::block_commands;
using detail::command;
using detail::cover_reach;
using detail::frame;
using detail::join;
using detail::max_commands;
using detail::max_text;
using detail::meet;
using detail::meets;
using detail::op;
using detail::rec;
using detail::recorder;
using detail::rect;

// Drawing one command, cut to a rectangle ----------------------------------

void draw_line(SDL_Surface* s, const command& c, const rect& clip) {
    const auto plot = [&](int x, int y) {
        if (x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1) detail::row(s, y)[x] = c.colour;
    };
    detail::line_walk w(c.x, c.y, c.dx, c.dy);
    plot(w.x, w.y);
    for (long long i = 0; i < c.steps; ++i) {
        int nx, ny;
        w.next(nx, ny);
        w.x = nx;
        w.y = ny;
        plot(nx, ny);
    }
}

void draw_image(SDL_Surface* target, const command& c, const rect& clip) {
    SDL_Rect cr = {static_cast<Sint16>(clip.x0), static_cast<Sint16>(clip.y0), static_cast<Uint16>(clip.x1 - clip.x0),
                   static_cast<Uint16>(clip.y1 - clip.y0)};
    SDL_SetClipRect(target, &cr);
    SDL_Rect dst = {static_cast<Sint16>(c.x), static_cast<Sint16>(c.y), 0, 0};
    SDL_UpperBlit(c.image, nullptr, target, &dst);
    SDL_SetClipRect(target, nullptr);
}

// text: the command's bytes.
void draw_one(recorder& r, const command& c, const char* text, const rect& clip) {
    SDL_Surface* s = r.target;
    if (c.kind == op::image || c.kind == op::copy) {
        draw_image(s, c, clip);
        return;
    }
    if (c.kind == op::box) {
        const rect p = meet(c.area, clip);
        detail::fill_rect(s, p, c.colour);
        r.stats.filled += static_cast<unsigned long long>(p.area());
        return;
    }
    detail::surface_lock lock(s);
    if (!lock.ok()) return;
    switch (c.kind) {
        case op::dot:
            detail::row(s, c.y)[c.x] = c.colour;
            break;
        case op::line:
            draw_line(s, c, clip);
            break;
        case op::text:
            detail::builtin_text_draw(s, c.x, c.y, text, c.len, c.colour, clip);
            break;
        default:
            break;
    }
}

// The parts of box i inside clip that no later box within reach covers, in
// r.pieces; b: its place in r.boxes, the boxes that meet clip.
void visible_pieces(recorder& r, std::size_t i, std::size_t b, const rect& clip) {
    const frame& f = r.cur;
    r.pieces.clear();
    r.pieces.push_back(meet(f.cmds[i].area, clip));
    const std::size_t stop = std::min(r.boxes.size(), b + 1 + cover_reach);
    for (std::size_t j = b + 1; j < stop && !r.pieces.empty(); ++j) {
        const rect q = f.cmds[r.boxes[j]].area;
        if (!meets(q, f.cmds[i].area)) continue;
        r.scratch.clear();
        for (const rect& p : r.pieces) {
            if (!meets(p, q)) {
                r.scratch.push_back(p);
                continue;
            }
            if (q.y0 > p.y0) r.scratch.push_back({p.x0, p.y0, p.x1, q.y0});
            if (q.y1 < p.y1) r.scratch.push_back({p.x0, q.y1, p.x1, p.y1});
            const int my0 = std::max(p.y0, q.y0), my1 = std::min(p.y1, q.y1);
            if (q.x0 > p.x0) r.scratch.push_back({p.x0, my0, q.x0, my1});
            if (q.x1 < p.x1) r.scratch.push_back({q.x1, my0, p.x1, my1});
        }
        std::swap(r.pieces, r.scratch);
    }
}

// Whether the parts of box i that later boxes leave visible could be
// worked out; without room for them, it is drawn whole.
bool pieces_of(recorder& r, std::size_t i, std::size_t b, const rect& clip) {
    try {
        visible_pieces(r, i, b, clip);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Which of commands begin..end-1 meet clip, in r.hits, and which of those
// are boxes, in r.boxes, skipping the blocks that do not meet it where the
// frame's blocks are up to end. False when there is no room to note that.
bool commands_meeting(recorder& r, std::size_t begin, std::size_t end, const rect& clip) {
    const frame& f = r.cur;
    const bool by_blocks = f.indexed >= end;
    try {
        r.hits.clear();
        r.boxes.clear();
        for (std::size_t i = begin; i < end;) {
            std::size_t stop = end;
            if (by_blocks) {
                const std::size_t k = i / block_commands;
                stop = std::min(end, (k + 1) * block_commands);
                if (!meets(f.blocks[k], clip)) {
                    i = stop;
                    continue;
                }
            }
            for (; i < stop; ++i) {
                const command& c = f.cmds[i];
                if (!meets(c.area, clip)) continue;
                r.hits.push_back(static_cast<std::uint32_t>(i));
                if (c.kind == op::box) r.boxes.push_back(static_cast<std::uint32_t>(i));
            }
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void raster_one(recorder& r, std::size_t i, const rect& clip, rect* written) {
    const command& c = r.cur.cmds[i];
    draw_one(r, c, r.cur.text.data() + c.at, clip);
    if (written) *written = join(*written, meet(c.area, clip));
}

// Draws commands begin..end-1 of the current frame, cut to clip, boxes
// without the parts that later boxes meeting clip cover; without room to
// work those out, everything in order. Either way each pixel ends as the
// last command that writes it leaves it. Adds what it wrote to *written.
void raster_range(recorder& r, std::size_t begin, std::size_t end, const rect& clip, rect* written) {
    detail::direct_before_write(clip.x0, clip.y0, clip.x1, clip.y1);
    if (!commands_meeting(r, begin, end, clip)) {
        for (std::size_t i = begin; i < end; ++i)
            if (meets(r.cur.cmds[i].area, clip)) raster_one(r, i, clip, written);
        return;
    }
    std::size_t b = 0;  // the boxes met so far
    for (const std::uint32_t i : r.hits) {
        const command& c = r.cur.cmds[i];
        if (c.kind != op::box) {
            raster_one(r, i, clip, written);
            continue;
        }
        if (!pieces_of(r, i, b++, clip)) {
            raster_one(r, i, clip, written);
            continue;
        }
        for (const rect& p : r.pieces) {
            if (p.empty()) continue;
            detail::fill_rect(r.target, p, c.colour);
            r.stats.filled += static_cast<unsigned long long>(p.area());
            if (written) *written = join(*written, p);
        }
    }
}

// Draws commands begin..end-1 of the current frame whole.
void draw_range(recorder& r, std::size_t begin, std::size_t end) { raster_range(r, begin, end, r.whole(), nullptr); }

// Frame bookkeeping ---------------------------------------------------------

// A command all zero but its kind and colour; add() makes it part of the frame.
command make(op kind, std::uint32_t colour) {
    command c{};
    c.kind = kind;
    c.matchable = true;
    c.colour = colour;
    return c;
}

// Draws what is pending and starts afresh: the next refresh shows the window whole.
void draw_and_drop(recorder& r) {
    detail::flush();
    r.reset();
}

// Appends c (whose image the frame takes over) and its text s to the frame.
// A frame grown past its bounds is drawn and dropped. Where there is no
// room to record c, it is drawn at once, after what is pending, and the
// frames are dropped as well: drawing is never lost for want of memory.
void add(command c, const std::string* s = nullptr) {
    recorder& r = rec();
    frame& f = r.cur;
    c.area = meet(c.area, r.whole());
    if (c.area.empty()) {
        if (c.image) SDL_FreeSurface(c.image);
        return;
    }
    ++r.changes;
    if (s) {
        c.at = static_cast<std::uint32_t>(f.text.size());
        c.len = static_cast<std::uint32_t>(s->size());
    }
    try {
        f.cmds.push_back(c);
        try {
            if (s) f.text += *s;
        } catch (const std::bad_alloc&) {
            f.cmds.pop_back();
            throw;
        }
    } catch (const std::bad_alloc&) {
        draw_and_drop(r);
        detail::direct_before_write(c.area.x0, c.area.y0, c.area.x1, c.area.y1);
        draw_one(r, c, s ? s->data() : nullptr, r.whole());
        if (c.image) SDL_FreeSurface(c.image);
        return;
    }
    f.bytes += sizeof(command) + c.len;
    if (c.image) f.bytes += static_cast<std::size_t>(c.image->pitch) * static_cast<std::size_t>(c.image->h);
    if (f.cmds.size() >= max_commands || f.text.size() >= max_text || f.bytes >= r.max_bytes()) draw_and_drop(r);
}

}  // namespace

// The library's side of the frames ------------------------------------------

void detail::record_dot(int x, int y, std::uint32_t colour) {
    command c = make(op::dot, colour);
    c.x = x, c.y = y;
    c.area = {x, y, x + 1, y + 1};
    add(c);
}

void detail::record_line(int x, int y, long long dx, long long dy, long long steps, std::uint32_t colour) {
    command c = make(op::line, colour);
    c.x = x, c.y = y, c.dx = dx, c.dy = dy, c.steps = steps;
    // The walk is monotone in both axes, so its ends bound it.
    line_walk w(x, y, dx, dy);
    int ex = x, ey = y;
    if (steps == w.lng) {
        ex = static_cast<int>(x + dx);
        ey = static_cast<int>(y + dy);
    } else {
        for (long long i = 0; i < steps; ++i) w.next(ex, ey), w.x = ex, w.y = ey;
    }
    c.area = {std::min(x, ex), std::min(y, ey), std::max(x, ex) + 1, std::max(y, ey) + 1};
    add(c);
}

void detail::record_box(const rect& r, std::uint32_t colour) {
    command c = make(op::box, colour);
    c.area = r;
    add(c);
}

void detail::record_text(int x, int y, const std::string& s, std::uint32_t colour, const rect& area, bool mixes) {
    command c = make(op::text, colour);
    c.matchable = !mixes;
    c.x = x, c.y = y;
    c.area = area;
    add(c, &s);
}

void detail::record_image(SDL_Surface* image, int x, int y, const std::string& s, std::uint32_t colour, bool blended) {
    command c = make(op::image, colour);
    c.matchable = !blended;
    c.x = x, c.y = y;
    c.font = rec().font_gen;
    c.image = image;
    c.area = {x, y, static_cast<int>(std::min<long long>(static_cast<long long>(x) + image->w, 1 << 30)),
              static_cast<int>(std::min<long long>(static_cast<long long>(y) + image->h, 1 << 30))};
    add(c, &s);
}

void detail::record_copy(SDL_Surface* source, const SDL_Rect& from, int to_x, int to_y, bool keyed) {
    const SDL_PixelFormat* f = source->format;
    SDL_Surface* snap =
        SDL_CreateRGBSurface(SDL_SWSURFACE, from.w, from.h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
    if (!snap) {
        // No room for the snapshot: the copy is drawn at once, from the
        // source as it is, which blitfrom has keyed as the copy needs.
        recorder& r = rec();
        draw_and_drop(r);
        detail::direct_before_write(to_x, to_y, to_x + from.w, to_y + from.h);
        SDL_Rect src = from, dst = {static_cast<Sint16>(to_x), static_cast<Sint16>(to_y), 0, 0};
        SDL_UpperBlit(source, &src, r.target, &dst);
        return;
    }
    {
        surface_lock ls(source), ld(snap);
        if (!ls.ok() || !ld.ok()) {
            SDL_FreeSurface(snap);
            return;
        }
        const std::size_t bytes = static_cast<std::size_t>(from.w) * f->BytesPerPixel;
        for (int y = 0; y < from.h; ++y)
            std::memcpy(static_cast<char*>(snap->pixels) + static_cast<long>(y) * snap->pitch,
                        static_cast<const char*>(source->pixels) + static_cast<long>(from.y + y) * source->pitch +
                            static_cast<long>(from.x) * f->BytesPerPixel,
                        bytes);
    }
    if (keyed) SDL_SetColorKey(snap, SDL_SRCCOLORKEY | SDL_RLEACCEL, SDL_MapRGB(snap->format, 0, 0, 0));
    command c = make(op::copy, 0);
    c.x = to_x, c.y = to_y;
    c.steps = keyed ? 1 : 0;
    c.image = snap;
    c.area = {to_x, to_y, to_x + from.w, to_y + from.h};
    add(c);
}

void detail::font_changed() {
    recorder& r = rec();
    ++r.font_gen;
    ++r.changes;
}

void detail::flush() {
    recorder& r = rec();
    if (!recording_canvas) return;
    if (kept_by_reference(r) && !materialize(r)) {
        // No room for the whole frame: drawn as it stands, and dropped.
        draw_kept_frame_directly(r);
        r.reset();
        return;
    }
    if (r.applied == r.cur.cmds.size()) return;
    draw_range(r, r.applied, r.cur.cmds.size());
    r.applied = r.cur.cmds.size();
}

void detail::forget(const canvas* c) {
    recorder& r = rec();
    if (c != r.owner) return;
    detail::direct_close();
    r.reset();
    r.owner = nullptr;
    r.own = nullptr;
    r.window = nullptr;
    r.target = nullptr;
    r.set_recording();
}

namespace {

rect block_area(const frame& f, std::size_t k, std::size_t end) {
    rect a;
    for (std::size_t i = k * block_commands, stop = std::min(end, i + block_commands); i < stop; ++i)
        a = join(a, f.cmds[i].area);
    return a;
}

}  // namespace

bool detail::index_blocks(frame& f) {
    const std::size_t n = f.cmds.size();
    if (f.indexed > n) f.indexed = 0;
    try {
        f.blocks.resize((n + block_commands - 1) / block_commands);
    } catch (const std::bad_alloc&) {
        f.indexed = 0;
        return false;
    }
    for (std::size_t k = f.indexed / block_commands; k < f.blocks.size(); ++k) f.blocks[k] = block_area(f, k, n);
    f.indexed = n;
    return true;
}

void detail::reindex_blocks(frame& f, std::size_t a0, std::size_t a1) {
    const std::size_t end = std::min(a1, f.indexed);
    if (a0 >= end) return;
    for (std::size_t k = a0 / block_commands; k * block_commands < end; ++k) f.blocks[k] = block_area(f, k, f.indexed);
}

void detail::forget_last_frame() { rec().have_last = false; }

void detail::draw_frame_unshown() {
    flush();
    recorder& r = rec();
    r.cur.clear();
    r.applied = 0;
    r.have_last = false;
    r.new_frame();
    ++r.epoch;
    ++r.changes;
}

namespace {

// n words of v from p on. A long run goes through the processor's string
// store where there is one: it writes whole cache lines without reading them
// first, as memset does for a run of bytes, while wmemset's vector stores
// read each line in, which costs most where another process (the X server,
// from a shared segment) has just read it. 600 x 600 words take 25 us by
// wmemset after the server read them and 17 us by the string store, as a
// memset of them does. Shorter runs by wmemset where a wide character is a
// word (it is on the systems SDL's X11 driver runs on), else by doubling
// copies.
void fill_words(std::uint32_t* p, std::uint32_t v, std::size_t n) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    if (n >= 4096) {
        __asm__ volatile("rep stosl" : "+D"(p), "+c"(n) : "a"(v) : "memory");
        return;
    }
#endif
    if constexpr (sizeof(wchar_t) == sizeof(std::uint32_t)) {
        std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(v), n);
    } else {
        std::size_t k = std::min<std::size_t>(n, 16);
        for (std::size_t i = 0; i < k; ++i) p[i] = v;
        while (k < n) {
            const std::size_t m = std::min(k, n - k);
            std::memcpy(p + k, p, m * 4);
            k += m;
        }
    }
}

}  // namespace

// A colour of four equal bytes by memset, any other by fill_words; a
// rectangle of whole rows of a surface without padding is one fill. The
// library's fills run at the machine's store rate, which a loop of word
// stores does not reach unless the compiler widens it.
void detail::fill_rect(SDL_Surface* s, const rect& r, std::uint32_t colour) {
    surface_lock lock(s);
    if (!lock.ok() || r.empty()) return;
    const std::size_t n = static_cast<std::size_t>(r.x1 - r.x0), bytes = n * 4;
    const bool whole_rows = r.x0 == 0 && bytes == static_cast<std::size_t>(s->pitch);
    const std::size_t rows = static_cast<std::size_t>(r.y1 - r.y0);
    std::uint32_t* first = row(s, r.y0) + r.x0;
    const std::uint8_t b = colour & 0xFF;
    if (colour == 0x01010101u * b) {
        if (whole_rows) {
            std::memset(first, b, bytes * rows);
            return;
        }
        for (int y = r.y0; y < r.y1; ++y) std::memset(row(s, y) + r.x0, b, bytes);
        return;
    }
    if (whole_rows) {
        fill_words(first, colour, n * rows);
        return;
    }
    for (int y = r.y0; y < r.y1; ++y) fill_words(row(s, y) + r.x0, colour, n);
}

namespace {

// The pixels of a moved run taken from where the last frame has them, dy
// rows away; false when the window could not be written.
bool move_pixels(recorder& r) {
    const detail::moved_run& m = r.moved;
    const rect& to = m.to;
    SDL_Surface* s = r.target;
    detail::direct_before_write(to.x0, to.y0, to.x1, to.y1);
    detail::surface_lock lock(s);
    if (!lock.ok()) return false;
    const std::size_t bytes = static_cast<std::size_t>(to.x1 - to.x0) * 4;
    // Rows are taken before they are written over: moving up, from the top.
    if (m.dy < 0)
        for (int y = to.y0; y < to.y1; ++y)
            std::memcpy(detail::row(s, y) + to.x0, detail::row(s, y - m.dy) + to.x0, bytes);
    else
        for (int y = to.y1 - 1; y >= to.y0; --y)
            std::memcpy(detail::row(s, y) + to.x0, detail::row(s, y - m.dy) + to.x0, bytes);
    r.stats.moved += static_cast<unsigned long long>(to.area());
    return true;
}

// The current frame's n commands drawn again in the damage, and that uploaded.
void show_damage(recorder& r, std::size_t n) {
    if (r.damage.empty() && !r.moved.on) {
        ++r.stats.unchanged;
        return;
    }
    // Never more rectangles than merge leaves, and the pixels moved: the
    // room reserved holds them. Without room for the blocks, each rectangle
    // is looked for in every command.
    r.written.clear();
    detail::index_blocks(r.cur);
    if (r.moved.on) {
        // Before anything is drawn, while the window holds the last frame.
        if (move_pixels(r))
            r.written.push_back(r.moved.to);
        else
            r.damage.push_back(r.moved.to);
        r.moved.on = false;
    }
    for (const rect& d : r.damage) {
        rect w;
        raster_range(r, 0, n, d, &w);
        r.written.push_back(w);
    }
    upload(r, r.written);
}

}  // namespace

void detail::draw_command(recorder& r, const command& c, const char* text, const rect& clip) {
    draw_one(r, c, text, clip);
}

void groutput::refresh() {
    if (!surface) return;
    recorder& r = rec();
    ++r.changes;
    if (r.owner != this || surface != r.target) {
        SDL_Flip(surface);
        ++r.stats.uploads;
        ++r.sdl_uploads;
        return;
    }
    ++r.stats.frames;
    if (!detail::recorded(this)) {
        upload_whole(r);
        return;
    }
    if (detail::kept_by_reference(r)) {
        // Only what lies between the kept parts is compared, and taken into
        // the last frame in place; the frame drawn where it changed.
        if (detail::damage_of_kept(r) && detail::splice_into_last(r)) {
            std::swap(r.last, r.cur);
            show_damage(r, r.cur.cmds.size());
            std::swap(r.last, r.cur);
            r.cur.clear();
            r.applied = 0;
            r.have_last = true;
            r.new_frame();
            return;
        }
        if (!detail::materialize(r)) {
            detail::draw_kept_frame_directly(r);
            r.reset();
            upload_whole(r);
            return;
        }
    }
    const std::size_t n = r.cur.cmds.size();
    // Without room to compare the frames, the frame is drawn and shown whole.
    if (!r.have_last || !damage_of(r)) {
        draw_range(r, r.applied, n);
        upload_whole(r);
    } else if (r.applied > 0) {
        // A read drew part of the frame already, whole: draw the rest whole
        // too. It still differs from the last frame only in the damage.
        draw_range(r, r.applied, n);
        upload(r, r.damage);
    } else {
        show_damage(r, n);
    }
    std::swap(r.last, r.cur);
    r.cur.clear();
    r.last_garbage = 0;
    r.applied = 0;
    r.have_last = true;
    r.new_frame();
}

void groutput::begin_part(std::uint64_t key) {
    recorder& r = rec();
    if (!detail::recorded(this)) return;
    r.in_part = true;
    r.open = detail::part{};
    r.open.key = key;
    r.open.c0 = r.cur.cmds.size();
    r.open.t0 = r.cur.text.size();
    r.open.bytes = r.cur.bytes;
    r.open.font = r.font_gen;
    r.open.start_x = pen_x;
    r.open.start_y = pen_y;
    r.open.start_color = pen_color;
    r.open_epoch = r.epoch;
}

void groutput::end_part() {
    recorder& r = rec();
    if (!r.in_part) return;
    r.in_part = false;
    if (!detail::recorded(this) || r.open_epoch != r.epoch || r.open.font != r.font_gen) return;
    detail::part p = r.open;
    p.c1 = r.cur.cmds.size();
    p.t1 = r.cur.text.size();
    p.bytes = r.cur.bytes - p.bytes;
    p.pen_x = pen_x;
    p.pen_y = pen_y;
    p.pen_color = pen_color;
    p.whole = true;
    for (std::size_t k = p.c0; k < p.c1; ++k) {
        p.images = p.images || r.cur.cmds[k].image != nullptr;
        p.whole = p.whole && r.cur.cmds[k].matchable;
    }
    try {
        r.cur.parts.push_back(p);
    } catch (const std::bad_alloc&) {
        // Not remembered: the part is drawn again next time.
    }
}

namespace {

// Room in v for n more, growing by half its size at least.
template <typename V>
void grow(V& v, std::size_t n) {
    if (v.capacity() - v.size() >= n) return;
    v.reserve(std::max(v.size() + n, v.capacity() + v.capacity() / 2));
}

}  // namespace

namespace {

// Grows the run cur keeps by reference last by the parts of the last frame
// that follow it under keys[0], keys[1], ..., as long as each comes right
// after the run, its commands right after the run's, from the pen and the
// colour the run left (moved on as it grows), and cur has drawn nothing of
// its own since the run. Returns how many it took.
std::size_t grow_run(recorder& r, const std::uint64_t* keys, std::size_t n, int& pen_x, int& pen_y,
                     std::uint32_t& pen_color) {
    if (r.kept_copied || r.applied != 0 || r.kept_refs.empty()) return 0;
    detail::recorder::kept_ref& run = r.kept_refs.back();
    detail::match_span& span = r.kept.back();
    if (span.b0 != r.cur.cmds.size() || run.parts != r.cur.parts.size() || run.text != r.cur.text.size()) return 0;
    const std::vector<detail::part>& parts = r.last.parts;
    const std::size_t from = r.keep_from;
    if (run.part + run.count != from || from >= parts.size()) return 0;
    // The run's end and the pen in locals while it grows: one compare of the
    // key and of where the part starts per part.
    std::size_t a1 = span.a1;
    int x = pen_x, y = pen_y;
    std::uint32_t colour = pen_color;
    bool matchable = run.matchable;
    const std::uint64_t font = r.font_gen;
    const std::size_t stop = from + std::min(n, parts.size() - from);
    std::size_t i = from;
    for (const detail::part* p = parts.data() + from; i < stop; ++i, ++p) {
        if (p->key != keys[i - from] || p->c0 != a1 || p->font != font || p->start_x != x || p->start_y != y ||
            p->start_color != colour)
            break;
        a1 = p->c1;
        x = p->pen_x;
        y = p->pen_y;
        colour = p->pen_color;
        matchable = matchable && p->whole;
    }
    const std::size_t k = i - from;
    run.count += k;
    run.matchable = matchable;
    span.a1 = a1;
    r.keep_from = i;
    pen_x = x;
    pen_y = y;
    pen_color = colour;
    r.kept_whole.back() = run.matchable && span.a0 < span.a1;
    r.changes += k;
    return k;
}

}  // namespace

bool groutput::keep_part(std::uint64_t key) {
    recorder& r = rec();
    if (!detail::recorded(this) || !r.have_last) return false;
    if (grow_run(r, &key, 1, pen_x, pen_y, pen_color) == 1) return true;
    const std::vector<detail::part>& parts = r.last.parts;
    std::size_t i = r.keep_from;
    while (i < parts.size() && parts[i].key != key) ++i;
    if (i == parts.size()) return false;
    const detail::part& p = parts[i];
    // What the drawing did may depend on the pen and the colour it started from.
    if (p.font != r.font_gen || p.start_x != pen_x || p.start_y != pen_y || p.start_color != pen_color) return false;
    // By reference while nothing has drawn any of the frame yet, in a run of
    // its own: it could not grow the last one.
    if (!r.kept_copied && r.applied == 0) {
        const std::size_t at = r.cur.cmds.size();
        try {
            grow(r.kept, 1);
            grow(r.kept_whole, 1);
            grow(r.kept_refs, 1);
        } catch (const std::bad_alloc&) {
            return false;
        }
        r.kept.push_back({p.c0, p.c1, at, at});
        r.kept_whole.push_back(p.whole && p.c0 < p.c1);
        r.kept_refs.push_back({i, 1, r.cur.text.size(), r.cur.parts.size(), p.whole});
    } else {
        r.kept_copied = true;
        frame& f = r.cur;
        const std::size_t n = p.c1 - p.c0, t = p.t1 - p.t0;
        if (f.cmds.size() + n >= max_commands || f.text.size() + t >= max_text || f.bytes + p.bytes >= r.max_bytes())
            return false;
        try {
            // Room grows by halves at least, or a frame of many kept parts would
            // copy itself over and over.
            grow(f.cmds, n);
            grow(f.text, t);
            grow(f.parts, 1);
            grow(r.kept, 1);
            grow(r.kept_whole, 1);
        } catch (const std::bad_alloc&) {
            return false;
        }
        const detail::part q = detail::copy_part(f, r.last, p);
        r.kept.push_back({p.c0, p.c1, q.c0, q.c1});
        r.kept_whole.push_back(p.whole && p.c0 < p.c1);
    }
    r.keep_from = i + 1;
    pen_x = p.pen_x;
    pen_y = p.pen_y;
    pen_color = p.pen_color;
    ++r.changes;
    return true;
}

std::size_t groutput::keep_parts(const std::uint64_t* keys, std::size_t n) {
    recorder& r = rec();
    if (!detail::recorded(this) || !r.have_last) return 0;
    std::size_t k = 0;
    // Most often each part is the one right after the run kept last: the run
    // grows by it, without the search; a part that starts a run of its own
    // goes through keep_part.
    const std::vector<detail::part>& parts = r.last.parts;
    while (k < n) {
        k += grow_run(r, keys + k, n - k, pen_x, pen_y, pen_color);
        if (k == n) break;
        // A key that is not the next part's, followed by the key of the part
        // after that, most often names a drawing that changed: it is not
        // looked for in the rest of the frame.
        const std::size_t i = r.keep_from;
        if (k + 1 < n && i + 1 < parts.size() && parts[i].key != keys[k] && parts[i + 1].key == keys[k + 1]) break;
        if (!keep_part(keys[k])) break;
        ++k;
    }
    return k;
}

unsigned long long groutput::changes() const { return rec().changes; }

void groutput::set_recording(bool on) {
    recorder& r = rec();
    detail::flush();
    r.on = on;
    r.reset();
    r.set_recording();
}

bool groutput::recording() const { return detail::recorded(this); }

const groutput::frame_stats& groutput::stats() const { return rec().stats; }

std::vector<groutput::drawn> groutput::last_frame() const {
    const recorder& r = rec();
    std::vector<drawn> out;
    if (r.owner != this) return out;
    for (const command& c : r.last.cmds) {
        drawn d;
        d.x = c.area.x0;
        d.y = c.area.y0;
        d.w = c.area.x1 - c.area.x0;
        d.h = c.area.y1 - c.area.y0;
        d.colour = c.colour;
        switch (c.kind) {
            case op::dot:
                d.kind = drawn::dot;
                break;
            case op::line:
                d.kind = drawn::line;
                d.x = c.x, d.y = c.y;
                break;
            case op::box:
                d.kind = drawn::box;
                break;
            case op::text:
            case op::image:
                d.kind = drawn::text;
                d.x = c.x, d.y = c.y;
                d.str.assign(r.last.text, c.at, c.len);
                break;
            case op::copy:
                d.kind = drawn::copy;
                break;
        }
        out.push_back(std::move(d));
    }
    return out;
}

}  // namespace genv
