// The window's frames: recording the drawing on gout, comparing a frame with
// the one before, drawing again only where they differ, and uploading only
// that. Also the window's own opening and refresh, and the conversion of the
// canvas layout into a window of another pixel layout.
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
#include "frame.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "driver.hpp"
#include "graphics.hpp"
#include "keys.hpp"
#include "surface_access.hpp"
#include "wait.hpp"
#include "x11_window.hpp"

namespace genv {

namespace detail {
const canvas* recording_canvas = nullptr;
int window_bpp = 32;
}  // namespace detail

namespace {

using detail::join;
using detail::meet;
using detail::meets;
using detail::rect;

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

struct frame {
    std::vector<command> cmds;
    std::string text;
    std::size_t bytes = 0;  // what the commands hold: themselves, their text and their images
    void clear() {
        for (command& c : cmds)
            if (c.image) SDL_FreeSurface(c.image);
        cmds.clear();
        text.clear();
        bytes = 0;
    }
};

// A frame that grows this big (a program that draws on the window and reads
// it back without refreshing, or copies onto it over and over) is drawn and
// dropped. Bytes count the commands, their text and their images: a frame
// holds a few windows' worth, so the pending frame and the last one shown
// keep some ten windows of copies at most, however many are made; and at
// least a megabyte, so that a small window's frames of many small commands
// are still compared.
constexpr std::size_t max_commands = 1 << 16;
constexpr std::size_t max_text = 1 << 22;
constexpr std::size_t frame_windows = 4;
constexpr std::size_t min_frame_bytes = 1 << 20;
// How many later boxes a box looks at for those that cover it.
constexpr std::size_t cover_reach = 32;
// More damage rectangles than this are uploaded as their bounding rectangle.
constexpr std::size_t max_rects = 32;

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

    std::vector<char> old_match, new_match;
    std::vector<rect> damage, written, pieces, scratch;
    std::vector<int> piece_first, piece_count;
    std::vector<std::uint32_t> boxes;  // the boxes of the commands being drawn, in order
    std::vector<std::uint16_t> lcs;
    std::vector<SDL_Rect> sdl_rects;

    rect whole() const { return {0, 0, target ? target->w : 0, target ? target->h : 0}; }
    std::size_t max_bytes() const {
        const std::size_t window = target ? static_cast<std::size_t>(target->w) * static_cast<std::size_t>(target->h) *
                                                target->format->BytesPerPixel
                                          : 0;
        return std::max(frame_windows * window, min_frame_bytes);
    }
    void set_recording() { detail::recording_canvas = owner && target && on && !flips ? owner : nullptr; }
    void reset() {
        cur.clear();
        last.clear();
        applied = 0;
        have_last = false;
    }
    // Room for the frames of a form of some hundred widgets, so that
    // drawing them allocates nothing frame after frame.
    void reserve() {
        for (frame* f : {&cur, &last}) {
            f->cmds.reserve(4096);
            f->text.reserve(1 << 16);
        }
        for (std::vector<rect>* v : {&damage, &written, &pieces, &scratch}) v->reserve(4096);
        for (std::vector<int>* v : {&piece_first, &piece_count}) v->reserve(4096);
        boxes.reserve(4096);
        old_match.reserve(4096);
        new_match.reserve(4096);
        sdl_rects.reserve(max_rects + 1);
        lcs.reserve((1u << 16) + 2 * 4096 + 1);
    }
};

// Never destroyed: statics of other files may draw on the window until the
// very end; the images it still holds go with the process.
recorder& rec() {
    static recorder* r = new recorder;
    return *r;
}

bool same_pixels(SDL_Surface* a, SDL_Surface* b) {
    if (a->w != b->w || a->h != b->h || a->format->BytesPerPixel != b->format->BytesPerPixel) return false;
    detail::surface_lock la(a), lb(b);
    if (!la.ok() || !lb.ok()) return false;
    const std::size_t bytes = static_cast<std::size_t>(a->w) * a->format->BytesPerPixel;
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(static_cast<const char*>(a->pixels) + static_cast<long>(y) * a->pitch,
                        static_cast<const char*>(b->pixels) + static_cast<long>(y) * b->pitch, bytes) != 0)
            return false;
    return true;
}

bool same(const frame& fa, std::size_t i, const frame& fb, std::size_t j) {
    const command& a = fa.cmds[i];
    const command& b = fb.cmds[j];
    if (!a.matchable || !b.matchable || a.kind != b.kind || a.colour != b.colour || a.x != b.x || a.y != b.y ||
        a.dx != b.dx || a.dy != b.dy || a.steps != b.steps || a.font != b.font || a.len != b.len ||
        a.area.x0 != b.area.x0 || a.area.y0 != b.area.y0 || a.area.x1 != b.area.x1 || a.area.y1 != b.area.y1)
        return false;
    if (a.len && std::memcmp(fa.text.data() + a.at, fb.text.data() + b.at, a.len) != 0) return false;
    if (a.kind == op::copy) return same_pixels(a.image, b.image);
    return true;
}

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

// The parts of box i, the b-th box drawn, that no later box within reach covers.
void visible_pieces(recorder& r, std::size_t i, std::size_t b) {
    const frame& f = r.cur;
    const std::size_t first = r.pieces.size();
    r.piece_first[i] = static_cast<int>(first);
    r.pieces.push_back(f.cmds[i].area);
    const std::size_t stop = std::min(r.boxes.size(), b + 1 + cover_reach);
    for (std::size_t j = b + 1; j < stop; ++j) {
        if (r.pieces.size() == first) break;
        const command& later = f.cmds[r.boxes[j]];
        if (!meets(later.area, f.cmds[i].area)) continue;
        const rect q = later.area;
        r.scratch.clear();
        for (std::size_t k = static_cast<std::size_t>(r.piece_first[i]); k < r.pieces.size(); ++k) {
            const rect p = r.pieces[k];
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
        r.pieces.resize(static_cast<std::size_t>(r.piece_first[i]));
        r.pieces.insert(r.pieces.end(), r.scratch.begin(), r.scratch.end());
    }
    r.piece_count[i] = static_cast<int>(r.pieces.size()) - r.piece_first[i];
}

// Whether the parts of box i that later boxes leave visible could be
// worked out; without room for them, it has none and is drawn whole.
bool pieces_of(recorder& r, std::size_t i) {
    const std::size_t first = r.pieces.size();
    try {
        visible_pieces(r, i, static_cast<std::size_t>(r.piece_count[i]));
        return true;
    } catch (const std::bad_alloc&) {
        r.pieces.resize(first);
        r.piece_first[i] = -1;
        return false;
    }
}

// Before drawing commands begin..end-1: which of them are boxes. False when
// there is no room to note that; raster_range cannot draw them then.
bool begin_raster(recorder& r, std::size_t begin, std::size_t end) {
    try {
        r.pieces.clear();
        r.piece_first.assign(r.cur.cmds.size(), -1);
        r.piece_count.assign(r.cur.cmds.size(), 0);
        r.boxes.clear();
        for (std::size_t i = begin; i < end; ++i)
            if (r.cur.cmds[i].kind == op::box) {
                r.piece_count[i] = static_cast<int>(r.boxes.size());  // its place among the boxes, until drawn
                r.boxes.push_back(static_cast<std::uint32_t>(i));
            }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Draws commands begin..end-1 of the current frame, cut to clip, boxes
// without the parts that later boxes cover. Adds what it wrote to *written.
void raster_range(recorder& r, std::size_t begin, std::size_t end, const rect& clip, rect* written) {
    for (std::size_t i = begin; i < end; ++i) {
        const command& c = r.cur.cmds[i];
        if (!meets(c.area, clip)) continue;
        if (c.kind == op::box) {
            if (r.piece_first[i] < 0 && !pieces_of(r, i)) {
                draw_one(r, c, nullptr, clip);
                if (written) *written = join(*written, meet(c.area, clip));
                continue;
            }
            for (int k = 0; k < r.piece_count[i]; ++k) {
                const rect p = meet(r.pieces[static_cast<std::size_t>(r.piece_first[i] + k)], clip);
                if (p.empty()) continue;
                detail::fill_rect(r.target, p, c.colour);
                r.stats.filled += static_cast<unsigned long long>(p.area());
                if (written) *written = join(*written, p);
            }
            continue;
        }
        draw_one(r, c, r.cur.text.data() + c.at, clip);
        if (written) *written = join(*written, meet(c.area, clip));
    }
}

// Draws commands begin..end-1 of the current frame whole: with the covered
// parts of boxes left out, or, without room to work those out, everything
// in order. Either way each pixel ends as the last command that writes it
// leaves it.
void draw_range(recorder& r, std::size_t begin, std::size_t end) {
    if (begin_raster(r, begin, end)) {
        raster_range(r, begin, end, r.whole(), nullptr);
        return;
    }
    for (std::size_t i = begin; i < end; ++i)
        draw_one(r, r.cur.cmds[i], r.cur.text.data() + r.cur.cmds[i].at, r.whole());
}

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
        draw_one(r, c, s ? s->data() : nullptr, r.whole());
        if (c.image) SDL_FreeSurface(c.image);
        return;
    }
    f.bytes += sizeof(command) + c.len;
    if (c.image) f.bytes += static_cast<std::size_t>(c.image->pitch) * static_cast<std::size_t>(c.image->h);
    if (f.cmds.size() >= max_commands || f.text.size() >= max_text || f.bytes >= r.max_bytes()) draw_and_drop(r);
}

// Comparing two frames --------------------------------------------------------

// Marks the commands of a and b that a longest common subsequence matches.
void match(recorder& r, const frame& a, const frame& b) {
    const std::size_t n = a.cmds.size(), m = b.cmds.size();
    r.old_match.assign(n, 0);
    r.new_match.assign(m, 0);
    std::size_t p = 0;
    while (p < n && p < m && same(a, p, b, p)) r.old_match[p] = r.new_match[p] = 1, ++p;
    std::size_t s = 0;
    while (s < n - p && s < m - p && same(a, n - 1 - s, b, m - 1 - s)) {
        r.old_match[n - 1 - s] = r.new_match[m - 1 - s] = 1;
        ++s;
    }
    const std::size_t N = n - p - s, M = m - p - s;
    if (N == 0 || M == 0) return;
    if (N * M > (1u << 16)) {
        for (std::size_t k = 0; k < std::min(N, M); ++k)
            if (same(a, p + k, b, p + k)) r.old_match[p + k] = r.new_match[p + k] = 1;
        return;
    }
    // L[i][j]: the longest common subsequence of a[p+i..] and b[p+j..].
    const std::size_t W = M + 1;
    r.lcs.assign((N + 1) * W, 0);
    for (std::size_t i = N; i-- > 0;)
        for (std::size_t j = M; j-- > 0;)
            r.lcs[i * W + j] = same(a, p + i, b, p + j) ? static_cast<std::uint16_t>(r.lcs[(i + 1) * W + j + 1] + 1)
                                                        : std::max(r.lcs[(i + 1) * W + j], r.lcs[i * W + j + 1]);
    std::size_t i = 0, j = 0;
    while (i < N && j < M) {
        if (r.lcs[i * W + j] == r.lcs[(i + 1) * W + j + 1] + 1 && same(a, p + i, b, p + j)) {
            r.old_match[p + i] = r.new_match[p + j] = 1;
            ++i, ++j;
        } else if (r.lcs[(i + 1) * W + j] >= r.lcs[i * W + j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
}

// Joins rectangles that overlap, or lie so close that one upload of both
// costs little more, until none overlap.
void merge(std::vector<rect>& rs) {
    for (bool again = true; again;) {
        again = false;
        for (std::size_t i = 0; i < rs.size(); ++i)
            for (std::size_t j = i + 1; j < rs.size();) {
                const rect u = join(rs[i], rs[j]);
                const long long both = rs[i].area() + rs[j].area();
                if (meets(rs[i], rs[j]) || u.area() <= both + both / 4 + 256) {
                    rs[i] = u;
                    rs[j] = rs.back();
                    rs.pop_back();
                    again = true;
                } else {
                    ++j;
                }
            }
    }
    if (rs.size() > max_rects) {
        rect u;
        for (const rect& x : rs) u = join(u, x);
        rs.assign(1, u);
    }
}

// False when there was no room to compare the frames.
bool damage_of(recorder& r) {
    try {
        match(r, r.last, r.cur);
        r.damage.clear();
        for (std::size_t i = 0; i < r.last.cmds.size(); ++i)
            if (!r.old_match[i]) r.damage.push_back(r.last.cmds[i].area);
        for (std::size_t i = 0; i < r.cur.cmds.size(); ++i)
            if (!r.new_match[i]) r.damage.push_back(r.cur.cmds[i].area);
    } catch (const std::bad_alloc&) {
        return false;
    }
    merge(r.damage);
    return true;
}

// Uploading ---------------------------------------------------------------

void upload(recorder& r, const std::vector<rect>& rs) {
    r.sdl_rects.clear();
    for (const rect& x : rs) {
        if (x.empty()) continue;
        if (r.own) detail::convert_rect(r.own, r.window, x);
        r.sdl_rects.push_back({static_cast<Sint16>(x.x0), static_cast<Sint16>(x.y0), static_cast<Uint16>(x.x1 - x.x0),
                               static_cast<Uint16>(x.y1 - x.y0)});
        r.stats.uploaded += static_cast<unsigned long long>(x.area());
    }
    if (r.sdl_rects.empty()) return;
    if (detail::direct_active()) {
        detail::direct_upload(r.sdl_rects.data(), static_cast<int>(r.sdl_rects.size()));
    } else {
        SDL_UpdateRects(r.window, static_cast<int>(r.sdl_rects.size()), r.sdl_rects.data());
        ++r.sdl_uploads;
        if (r.over_sdl2) detail::note_late_present();
    }
    ++r.stats.uploads;
    r.stats.rects += r.sdl_rects.size();
}

void upload_whole(recorder& r) {
    SDL_Surface* shown = r.window ? r.window : r.target;
    if (!shown) return;
    if (r.own) detail::convert_rect(r.own, r.window, r.whole());
    if (detail::direct_active() && shown == r.window) {
        const SDL_Rect all = {0, 0, static_cast<Uint16>(shown->w), static_cast<Uint16>(shown->h)};
        detail::direct_upload(&all, 1);
    } else {
        SDL_Flip(shown);
        ++r.sdl_uploads;
    }
    ++r.stats.uploads;
    ++r.stats.rects;
    r.stats.uploaded += static_cast<unsigned long long>(shown->w) * static_cast<unsigned long long>(shown->h);
}

// Conversion tables for one pixel layout: the word for each 8-bit value of
// red, green and blue, the alpha bits set.
struct layout_tables {
    Uint32 rmask = 0, gmask = 0, bmask = 0, amask = 0;
    Uint32 r[256], g[256], b[256];
};

Uint32 channel(unsigned v, Uint32 mask) {
    if (!mask) return 0;
    int shift = 0, bits = 0;
    while (!(mask >> shift & 1)) ++shift;
    while (shift + bits < 32 && (mask >> (shift + bits) & 1)) ++bits;
    std::uint64_t val = 0;
    int filled = 0;
    while (filled < bits) val = val << 8 | v, filled += 8;
    val >>= filled - bits;
    return static_cast<Uint32>(val << shift) & mask;
}

const layout_tables& tables_for(const SDL_PixelFormat* f) {
    static layout_tables t;
    static bool built = false;
    if (!built || t.rmask != f->Rmask || t.gmask != f->Gmask || t.bmask != f->Bmask || t.amask != f->Amask) {
        t.rmask = f->Rmask, t.gmask = f->Gmask, t.bmask = f->Bmask, t.amask = f->Amask;
        for (unsigned v = 0; v < 256; ++v) {
            t.r[v] = channel(v, f->Rmask) | f->Amask;
            t.g[v] = channel(v, f->Gmask);
            t.b[v] = channel(v, f->Bmask);
        }
        built = true;
    }
    return t;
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

void detail::font_changed() { ++rec().font_gen; }

void detail::flush() {
    recorder& r = rec();
    if (!recording_canvas || r.applied == r.cur.cmds.size()) return;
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

void detail::forget_last_frame() { rec().have_last = false; }

void detail::draw_frame_unshown() {
    flush();
    recorder& r = rec();
    r.cur.clear();
    r.applied = 0;
    r.have_last = false;
}

// The first row word by word and then by doubling copies, the others as
// copies of the first: library copies run at the machine's store rate,
// which a loop of word stores does not reach unless the compiler widens it.
void detail::fill_rect(SDL_Surface* s, const rect& r, std::uint32_t colour) {
    surface_lock lock(s);
    if (!lock.ok() || r.empty()) return;
    const std::size_t n = static_cast<std::size_t>(r.x1 - r.x0), bytes = n * 4;
    std::uint32_t* first = row(s, r.y0) + r.x0;
    const std::uint8_t b = colour & 0xFF;
    if (colour == 0x01010101u * b) {
        for (int y = r.y0; y < r.y1; ++y) std::memset(row(s, y) + r.x0, b, bytes);
        return;
    }
    std::size_t k = std::min<std::size_t>(n, 16);
    for (std::size_t i = 0; i < k; ++i) first[i] = colour;
    while (k < n) {
        const std::size_t m = std::min(k, n - k);
        std::memcpy(first + k, first, m * 4);
        k += m;
    }
    for (int y = r.y0 + 1; y < r.y1; ++y) std::memcpy(row(s, y) + r.x0, first, bytes);
}

bool detail::canvas_layout(const SDL_PixelFormat* f) {
    return f->BitsPerPixel == 32 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 && f->Bmask == 0xFF;
}

void detail::convert_rect(SDL_Surface* from, SDL_Surface* to, const rect& r) {
    const int bpp = to->format->BytesPerPixel;
    if (bpp != 2 && bpp != 4) {
        SDL_Rect sr = {static_cast<Sint16>(r.x0), static_cast<Sint16>(r.y0), static_cast<Uint16>(r.x1 - r.x0),
                       static_cast<Uint16>(r.y1 - r.y0)};
        SDL_Rect dr = sr;
        SDL_UpperBlit(from, &sr, to, &dr);
        return;
    }
    const layout_tables& t = tables_for(to->format);
    surface_lock lf(from), lt(to);
    if (!lf.ok() || !lt.ok()) return;
    for (int y = r.y0; y < r.y1; ++y) {
        const std::uint32_t* src = row(from, y);
        std::uint8_t* dst = static_cast<std::uint8_t*>(to->pixels) + static_cast<long>(y) * to->pitch;
        if (bpp == 4) {
            auto* d = reinterpret_cast<std::uint32_t*>(dst);
            for (int x = r.x0; x < r.x1; ++x) {
                const std::uint32_t v = src[x];
                d[x] = t.r[v >> 16 & 0xFF] | t.g[v >> 8 & 0xFF] | t.b[v & 0xFF];
            }
        } else {
            auto* d = reinterpret_cast<std::uint16_t*>(dst);
            for (int x = r.x0; x < r.x1; ++x) {
                const std::uint32_t v = src[x];
                d[x] = static_cast<std::uint16_t>(t.r[v >> 16 & 0xFF] | t.g[v >> 8 & 0xFF] | t.b[v & 0xFF]);
            }
        }
    }
}

// The window ----------------------------------------------------------------

bool groutput::open(unsigned w, unsigned h, bool fullscreen) {
    if (!detail::video_driver_shows_window()) {
        pen_x = static_cast<int>(w / 2), pen_y = static_cast<int>(h / 2);
        surface = nullptr;
        return false;
    }
    recorder& r = rec();
    // Our own surface goes with the window it stood for; SDL frees the window's.
    if (r.owner == this && r.own && surface == r.own) {
        SDL_FreeSurface(r.own);
        surface = nullptr;
    }
    r.reset();
    r.reserve();
    r.own = nullptr;
    detail::direct_close();
    detail::prefer_plain_renderer();
    r.over_sdl2 = detail::sdl_over_sdl2();
    Uint32 flags = SDL_HWSURFACE | SDL_DOUBLEBUF;
    if (fullscreen) flags |= SDL_FULLSCREEN;
    SDL_Surface* win = SDL_SetVideoMode(static_cast<int>(w), static_cast<int>(h), detail::window_bpp, flags);
    r.owner = this;
    r.window = win;
    r.target = win;
    r.flips = win && (win->flags & SDL_DOUBLEBUF) == SDL_DOUBLEBUF;
    // A window whose pixels are not 0x00RRGGBB words (10 bits a channel,
    // 16 bits a pixel) gets a canvas of its own, converted as it is shown.
    if (win && !detail::canvas_layout(win->format)) {
        r.own = SDL_CreateRGBSurface(SDL_HWSURFACE | SDL_SRCCOLORKEY, win->w, win->h, 32, 0, 0, 0, 0);
        if (r.own) r.target = r.own;
    }
    // A new window starts black everywhere: SDL 1.2.15 clears it, the SDL 1.2
    // API over SDL2 may hand back whatever its memory held.
    if (win) SDL_FillRect(win, nullptr, 0);
    if (win && !r.own && !r.flips)
        if (SDL_Surface* drawn = detail::direct_open(win)) r.target = drawn;
    surface = r.target;
    r.set_recording();
    pen_x = static_cast<int>(w / 2);
    pen_y = static_cast<int>(h / 2);
    return surface != nullptr;
}

void groutput::refresh() {
    if (!surface) return;
    recorder& r = rec();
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
    } else if (r.damage.empty()) {
        ++r.stats.unchanged;
    } else if (!begin_raster(r, 0, n)) {
        draw_range(r, 0, n);  // in order, without the room for boxes' parts
        upload_whole(r);
    } else {
        // Never more rectangles than merge leaves: the room reserved holds them.
        r.written.clear();
        for (const rect& d : r.damage) {
            rect w;
            raster_range(r, 0, n, d, &w);
            r.written.push_back(w);
        }
        upload(r, r.written);
    }
    std::swap(r.last, r.cur);
    r.cur.clear();
    r.applied = 0;
    r.have_last = true;
}

void groutput::set_recording(bool on) {
    recorder& r = rec();
    detail::flush();
    r.on = on;
    r.reset();
    r.set_recording();
}

bool groutput::recording() const { return detail::recorded(this); }

const groutput::frame_stats& groutput::stats() const { return rec().stats; }

unsigned long detail::uploads_through_sdl() { return rec().sdl_uploads; }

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
