// Comparing a frame with the one before: which commands of each the other
// frame also has, in the same order, and the rectangles of those it does not.
#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <initializer_list>
#include <new>
#include <vector>

#include "frame_record.hpp"
#include "surface_access.hpp"

namespace genv::detail {

namespace {

bool same_pixels(SDL_Surface* a, SDL_Surface* b) {
    if (a->w != b->w || a->h != b->h || a->format->BytesPerPixel != b->format->BytesPerPixel) return false;
    surface_lock la(a), lb(b);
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

// The comparison looks for a shortest edit script between the two frames'
// commands (Myers' difference, by halving: O((N + M) D) for D commands
// inserted or deleted, in memory that grows with D alone), after taking off
// their common prefix and suffix. Its comparisons are counted: past a
// budget of a few per command, or past max_half_edits on either side of a
// halving, the frames differ almost everywhere, and the commands left
// between prefix and suffix are matched by position instead. Any matching
// keeps both frames' order, so either way the damage is right; the script
// only keeps it small.
class matcher {
public:
    matcher(recorder& r, const frame& a, const frame& b, std::size_t budget) : r_(r), a_(a), b_(b), left_(budget) {}

    // Matches the commands of s; false when it found too many edits or ran
    // out of comparisons, with some of s's commands marked.
    bool run(const match_span& s) {
        r_.todo.clear();
        r_.todo.push_back(s);
        while (!r_.todo.empty()) {
            match_span t = r_.todo.back();
            r_.todo.pop_back();
            trim(t);
            if (out_) return false;
            if (t.a0 == t.a1 || t.b0 == t.b1) continue;
            std::size_t x = 0, y = 0;
            switch (halve(t, x, y)) {
                case halving::found:
                    // Never the whole span again: a halving point lies inside it.
                    if ((x == 0 && y == 0) || (t.a0 + x == t.a1 && t.b0 + y == t.b1)) continue;
                    r_.todo.push_back({t.a0 + x, t.a1, t.b0 + y, t.b1});
                    r_.todo.push_back({t.a0, t.a0 + x, t.b0, t.b0 + y});
                    break;
                case halving::none:
                    continue;
                case halving::too_many:
                    return false;
            }
        }
        return true;
    }

private:
    enum class halving { found, none, too_many };

    bool eq(std::size_t i, std::size_t j) {
        if (left_ == 0) {
            out_ = true;
            return false;
        }
        --left_;
        return same(a_, i, b_, j);
    }
    void mark(std::size_t i, std::size_t j) { r_.old_match[i] = r_.new_match[j] = 1; }

    void trim(match_span& s) {
        while (s.a0 < s.a1 && s.b0 < s.b1 && eq(s.a0, s.b0)) mark(s.a0++, s.b0++);
        while (s.a0 < s.a1 && s.b0 < s.b1 && eq(s.a1 - 1, s.b1 - 1)) mark(--s.a1, --s.b1);
    }

    // The end (x, y) of the forward half of a shortest path through s (its
    // first and last commands differ), the paths from both corners grown one
    // edit at a time until they overlap. fwd[k]: how far along the old frame
    // the furthest path from the start on diagonal k reaches; bwd[k] the
    // same from the end, counted backwards.
    halving halve(const match_span& s, std::size_t& x_out, std::size_t& y_out) {
        const long n = static_cast<long>(s.a1 - s.a0), m = static_cast<long>(s.b1 - s.b0);
        const long full = (n + m + 1) / 2;
        const long max_d = std::min(full, max_half_edits);
        const long off = max_d + 1, len = 2 * max_d + 3;
        r_.fwd.assign(static_cast<std::size_t>(len), -1);
        r_.bwd.assign(static_cast<std::size_t>(len), -1);
        long* fwd = r_.fwd.data();
        long* bwd = r_.bwd.data();
        fwd[off + 1] = 0;
        bwd[off + 1] = 0;
        const long delta = n - m;
        const bool front = (delta & 1) != 0;  // an odd delta: the forward paths meet the backward ones
        long k1start = 0, k1end = 0, k2start = 0, k2end = 0;
        for (long d = 0; d < max_d; ++d) {
            for (long k1 = -d + k1start; k1 <= d - k1end; k1 += 2) {
                const long i = off + k1;
                long x1 = k1 == -d || (k1 != d && fwd[i - 1] < fwd[i + 1]) ? fwd[i + 1] : fwd[i - 1] + 1;
                long y1 = x1 - k1;
                while (x1 < n && y1 < m && eq(s.a0 + static_cast<std::size_t>(x1), s.b0 + static_cast<std::size_t>(y1)))
                    ++x1, ++y1;
                fwd[i] = x1;
                if (x1 > n) {
                    k1end += 2;  // past the old frame's end
                } else if (y1 > m) {
                    k1start += 2;  // past the new frame's end
                } else if (front) {
                    const long j = off + delta - k1;
                    if (j >= 0 && j < len && bwd[j] != -1 && x1 >= n - bwd[j]) {
                        x_out = static_cast<std::size_t>(x1), y_out = static_cast<std::size_t>(y1);
                        return halving::found;
                    }
                }
            }
            for (long k2 = -d + k2start; k2 <= d - k2end; k2 += 2) {
                const long i = off + k2;
                long x2 = k2 == -d || (k2 != d && bwd[i - 1] < bwd[i + 1]) ? bwd[i + 1] : bwd[i - 1] + 1;
                long y2 = x2 - k2;
                while (x2 < n && y2 < m &&
                       eq(s.a1 - 1 - static_cast<std::size_t>(x2), s.b1 - 1 - static_cast<std::size_t>(y2)))
                    ++x2, ++y2;
                bwd[i] = x2;
                if (x2 > n) {
                    k2end += 2;
                } else if (y2 > m) {
                    k2start += 2;
                } else if (!front) {
                    const long j = off + delta - k2;
                    if (j >= 0 && j < len && fwd[j] != -1 && fwd[j] >= n - x2) {
                        const long x1 = fwd[j];
                        x_out = static_cast<std::size_t>(x1), y_out = static_cast<std::size_t>(x1 - (j - off));
                        return halving::found;
                    }
                }
            }
            if (out_) return halving::too_many;
        }
        // Paths of every length up to the whole span and no overlap: nothing
        // in it matches. Cut short, the span has too many edits.
        return max_d == full && !out_ ? halving::none : halving::too_many;
    }

    recorder& r_;
    const frame& a_;
    const frame& b_;
    std::size_t left_;  // comparisons still allowed
    bool out_ = false;  // the budget ran out
};

// Moved runs ----------------------------------------------------------------
//
// A list scrolled by a row draws the rows it still shows as the last frame
// did, a row higher or lower: every one of their commands differs from the
// last frame's at its place, but equals one of them moved. Where such a run
// lies over a box that both frames draw at the same place in the same
// colour, its pixels can be moved instead of drawn: take a pixel p of the
// box that is still in it dy rows up (the run moved by dy), and whose
// writers after the box, in either frame, are the run's commands alone
// (cur's at p, last's at p - dy). Both frames start from the box's colour
// there, and the run's commands, moved alike, write the same values at p as
// at p - dy in the same order: what lies under a command that mixes is the
// same too. So the new frame holds at p what the last held at p - dy. The
// damage works that out (moved_damage) and show_damage moves those pixels.

rect moved_by(const rect& a, int dy) { return {a.x0, a.y0 + dy, a.x1, a.y1 + dy}; }

// Whether cur's command j draws what last's command i drew, dy rows lower.
bool moved_same(const frame& fa, std::size_t i, const frame& fb, std::size_t j, int dy) {
    const command& a = fa.cmds[i];
    const command& b = fb.cmds[j];
    const long long d = dy;
    if (a.kind != b.kind || a.kind == op::copy || a.colour != b.colour || a.matchable != b.matchable ||
        a.len != b.len || a.x != b.x || a.dx != b.dx || a.dy != b.dy || a.steps != b.steps || a.font != b.font ||
        a.area.x0 != b.area.x0 || a.area.x1 != b.area.x1 || a.area.y0 + d != b.area.y0 || a.area.y1 + d != b.area.y1)
        return false;
    // A box's place is its rectangle; any other command's is its pen or corner.
    if (a.kind != op::box && a.y + d != b.y) return false;
    return a.len == 0 || std::memcmp(fa.text.data() + a.at, fb.text.data() + b.at, a.len) == 0;
}

// The run through last's i and cur's j, moved by dy, inside span s, with the
// box under it, in out; false when it is too short, moves too few pixels or
// lies over no box both frames draw alike.
bool moved_run_at(const frame& a, const frame& b, const match_span& s, std::size_t i, std::size_t j, int dy,
                  moved_run& out) {
    std::size_t i0 = i, j0 = j, i1 = i + 1, j1 = j + 1;
    while (i0 > s.a0 && j0 > s.b0 && moved_same(a, i0 - 1, b, j0 - 1, dy)) --i0, --j0;
    while (i1 < s.a1 && j1 < s.b1 && moved_same(a, i1, b, j1, dy)) ++i1, ++j1;
    if (i1 - i0 < min_moved_commands) return false;
    rect drawn;
    for (std::size_t k = j0; k < j1; ++k) drawn = join(drawn, b.cmds[k].area);
    // The box under the run in cur, nearest first, and the same one in last,
    // as far back again as the run starts later there.
    const std::size_t lag = i0 - s.a0 > j0 - s.b0 ? (i0 - s.a0) - (j0 - s.b0) : 0;
    for (std::size_t h = j0; h > s.b0 && j0 - h < under_reach; --h) {
        const command& u = b.cmds[h - 1];
        if (u.kind != op::box) continue;
        const rect to = meet(meet(u.area, moved_by(u.area, dy)), drawn);
        if (to.area() < min_moved_pixels) continue;
        for (std::size_t g = i0; g > s.a0 && i0 - g < under_reach + lag; --g) {
            const command& v = a.cmds[g - 1];
            if (v.kind != op::box || v.colour != u.colour || v.area.x0 != u.area.x0 || v.area.y0 != u.area.y0 ||
                v.area.x1 != u.area.x1 || v.area.y1 != u.area.y1)
                continue;
            out.on = true;
            out.run = {i0, i1, j0, j1};
            out.under_a = g - 1;
            out.under_b = h - 1;
            out.dy = dy;
            out.to = to;
            return true;
        }
    }
    return false;
}

// A moved run of span s, looked for from where the span's two sides start to
// differ (last's ia, cur's ib): a command of one side near there that the
// other side's first differing one equals, moved.
bool find_moved(const frame& a, const frame& b, const match_span& s, std::size_t ia, std::size_t ib, moved_run& out) {
    int tries = 0;
    const std::size_t reach = std::min(moved_reach, std::max(s.a1 - ia, s.b1 - ib));
    for (std::size_t k = 0; k < reach; ++k) {
        for (int side = 0; side < 2; ++side) {
            if (k == 0 && side == 1) break;
            const std::size_t i = side == 0 ? ia + k : ia, j = side == 0 ? ib : ib + k;
            if (i >= s.a1 || j >= s.b1) continue;
            const int dy = b.cmds[j].area.y0 - a.cmds[i].area.y0;
            if (dy == 0 || !moved_same(a, i, b, j, dy)) continue;
            if (moved_run_at(a, b, s, i, j, dy, out)) return true;
            if (++tries == moved_tries) return false;
        }
    }
    return false;
}

void match_span_of(recorder& r, const frame& a, const frame& b, const match_span& s, bool may_move = false);

// Takes a moved run of span s, whose sides differ from last's ia and cur's
// ib on, as shared commands, and compares what lies before and after it on
// either side; false when the span has none.
bool take_moved(recorder& r, const frame& a, const frame& b, const match_span& s, std::size_t ia, std::size_t ib) {
    moved_run m;
    if (!find_moved(a, b, s, ia, ib, m)) return false;
    const match_span& run = m.run;
    // The common start that lies before the run on both sides stays matched.
    const std::size_t q = std::min(run.a0 - s.a0, run.b0 - s.b0);
    for (std::size_t k = q; k < ia - s.a0; ++k) r.old_match[s.a0 + k] = r.new_match[s.b0 + k] = 0;
    for (std::size_t k = 0; k < run.a1 - run.a0; ++k) r.old_match[run.a0 + k] = r.new_match[run.b0 + k] = 1;
    r.moved = m;
    match_span_of(r, a, b, {s.a0 + q, run.a0, s.b0 + q, run.b0});
    match_span_of(r, a, b, {run.a1, s.a1, run.b1, s.b1});
    return true;
}

// Marks the commands of the span s of a and b that the comparison matches;
// may_move: the frame may move a run of the span instead of drawing it.
void match_span_of(recorder& r, const frame& a, const frame& b, const match_span& s, bool may_move) {
    std::size_t a0 = s.a0, a1 = s.a1, b0 = s.b0, b1 = s.b1;
    while (a0 < a1 && b0 < b1 && same(a, a0, b, b0)) r.old_match[a0++] = r.new_match[b0++] = 1;
    if (may_move && !r.moved.on && a0 < a1 && b0 < b1 && take_moved(r, a, b, s, a0, b0)) return;
    while (a0 < a1 && b0 < b1 && same(a, a1 - 1, b, b1 - 1)) r.old_match[--a1] = r.new_match[--b1] = 1;
    const std::size_t N = a1 - a0, M = b1 - b0;
    if (N == 0 || M == 0) return;
    matcher edits(r, a, b, match_budget_per_command * (N + M) + match_budget_base);
    if (edits.run({a0, a1, b0, b1})) return;
    std::fill(r.old_match.begin() + static_cast<long>(a0), r.old_match.begin() + static_cast<long>(a1), 0);
    std::fill(r.new_match.begin() + static_cast<long>(b0), r.new_match.begin() + static_cast<long>(b1), 0);
    for (std::size_t k = 0; k < std::min(N, M); ++k)
        if (same(a, a0 + k, b, b0 + k)) r.old_match[a0 + k] = r.new_match[b0 + k] = 1;
}

// Marks the commands of a and b that the comparison matches. Parts kept
// from a are matched with their copies in b as they stand (but for what
// depends on what lies under it), and only the commands between them are
// compared.
void match(recorder& r, const frame& a, const frame& b) {
    r.old_match.assign(a.cmds.size(), 0);
    r.new_match.assign(b.cmds.size(), 0);
    // Pixels are moved only where the window holds the last frame whole.
    const bool may_move = r.applied == 0;
    std::size_t a0 = 0, b0 = 0;
    for (std::size_t s = 0; s < r.kept.size(); ++s) {
        const match_span& k = r.kept[s];
        match_span_of(r, a, b, {a0, k.a0, b0, k.b0}, may_move);
        // A part every command of which matches is stepped over whole by
        // the walk over the gaps; its commands keep no marks.
        if (!r.kept_whole[s])
            for (std::size_t i = 0; i < k.a1 - k.a0; ++i)
                if (a.cmds[k.a0 + i].matchable) r.old_match[k.a0 + i] = r.new_match[k.b0 + i] = 1;
        a0 = k.a1;
        b0 = k.b1;
    }
    match_span_of(r, a, b, {a0, a.cmds.size(), b0, b.cmds.size()}, may_move);
}

// The pieces of d outside `to`, added to v.
void push_outside(std::vector<rect>& v, const rect& d, const rect& to) {
    if (!meets(d, to)) {
        v.push_back(d);
        return;
    }
    const int y0 = std::max(d.y0, to.y0), y1 = std::min(d.y1, to.y1);
    for (const rect& p : {rect{d.x0, d.y0, d.x1, to.y0}, rect{d.x0, to.y1, d.x1, d.y1}, rect{d.x0, y0, to.x0, y1},
                          rect{to.x1, y0, d.x1, y1}})
        if (!p.empty()) v.push_back(p);
}

// Makes the rectangles overlap nowhere, and joins those that lie so close
// that one upload of both costs little more. First overlapping ones are
// joined where the rectangle that holds both is not much larger than they
// are (a rectangle inside another goes). Then close ones are joined, and of
// two that overlap where the rectangle around both would be much larger,
// the smaller is cut down to its parts outside the larger, so that an L of
// damage stays an L rather than the rectangle around it (joined instead once
// there are max_rects rectangles, or after a few rounds of cuts).
void merge(std::vector<rect>& rs) {
    // Repeats go, and rectangles of the same columns that overlap or touch
    // one above the other become one, in one sort: what follows compares
    // every two that are left, over and over.
    std::sort(rs.begin(), rs.end(), [](const rect& a, const rect& b) {
        return a.x0 != b.x0 ? a.x0 < b.x0 : a.x1 != b.x1 ? a.x1 < b.x1 : a.y0 < b.y0;
    });
    std::size_t n = 0;
    for (const rect& x : rs) {
        if (x.empty()) continue;
        if (n > 0 && rs[n - 1].x0 == x.x0 && rs[n - 1].x1 == x.x1 && x.y0 <= rs[n - 1].y1)
            rs[n - 1].y1 = std::max(rs[n - 1].y1, x.y1);
        else
            rs[n++] = x;
    }
    rs.resize(n);
    const auto cheap = [](const rect& a, const rect& b) {
        const long long both = a.area() + b.area();
        return join(a, b).area() <= both + both / 4 + 256;
    };
    std::size_t cuts = 0;
    for (const bool overlapping_only : {true, false})
        for (bool again = true; again;) {
            again = false;
            for (std::size_t i = 0; i < rs.size(); ++i)
                for (std::size_t j = i + 1; j < rs.size();) {
                    const bool overlap = meets(rs[i], rs[j]);
                    if (overlapping_only && !overlap) {
                        ++j;
                        continue;
                    }
                    const bool near = cheap(rs[i], rs[j]);
                    if (overlapping_only ? !near : !(overlap || near)) {
                        ++j;
                        continue;
                    }
                    again = true;
                    if (!near && rs.size() < max_rects && cuts < 4 * max_rects) {
                        ++cuts;
                        // The smaller goes down to its parts outside the larger.
                        rect a = rs[i], b = rs[j];
                        if (b.area() > a.area()) std::swap(a, b);
                        rs[i] = a;
                        rs[j] = rs.back();
                        rs.pop_back();
                        push_outside(rs, b, a);
                        continue;
                    }
                    rs[i] = join(rs[i], rs[j]);
                    rs[j] = rs.back();
                    rs.pop_back();
                }
        }
    if (rs.size() > max_rects) {
        rect u;
        for (const rect& x : rs) u = join(u, x);
        rs.assign(1, u);
    }
}

}  // namespace

namespace {

bool plain_text(const command& c) { return c.kind == op::text && c.matchable; }

// The damage of the commands that the two frames do not share between the
// same two shared ones: last's a0..a1-1 and cur's b0..b1-1. The k-th text of
// one and the k-th of the other, drawn from the same pen in the same colour,
// leave the same pixels where they start alike, and no other command of the
// two ranges writes there that its own damage does not cover: they damage
// only from where they differ on.
void gap_damage(recorder& r, std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1) {
    const std::vector<command>& was = r.last.cmds;
    const std::vector<command>& now = r.cur.cmds;
    std::size_t texts_a = 0, texts_b = 0;
    for (std::size_t i = a0; i < a1; ++i) texts_a += plain_text(was[i]);
    for (std::size_t i = b0; i < b1; ++i) texts_b += plain_text(now[i]);
    const bool paired = texts_a == texts_b && texts_a > 0;
    for (std::size_t i = a0; i < a1; ++i)
        if (!paired || !plain_text(was[i])) r.damage.push_back(was[i].area);
    for (std::size_t i = b0; i < b1; ++i)
        if (!paired || !plain_text(now[i])) r.damage.push_back(now[i].area);
    if (!paired) return;
    std::size_t a = a0, b = b0;
    for (std::size_t k = 0; k < texts_a; ++k, ++a, ++b) {
        while (!plain_text(was[a])) ++a;
        while (!plain_text(now[b])) ++b;
        const command& x = was[a];
        const command& y = now[b];
        int from = INT_MIN;
        if (x.x == y.x && x.y == y.y && x.colour == y.colour)
            from = builtin_text_same_until(x.x, r.last.text.data() + x.at, x.len, r.cur.text.data() + y.at, y.len);
        for (const command* c : {&x, &y}) {
            const rect d = {std::max(c->area.x0, from), c->area.y0, c->area.x1, c->area.y1};
            if (!d.empty()) r.damage.push_back(d);
        }
    }
}

// Damages the gaps between the shared commands from last's i and cur's j up
// to last's n and cur's m, where i and j end.
void walk_gaps(recorder& r, std::size_t& i, std::size_t& j, std::size_t n, std::size_t m) {
    while (i < n || j < m) {
        const std::size_t i0 = i, j0 = j;
        while (i < n && !r.old_match[i]) ++i;
        while (j < m && !r.new_match[j]) ++j;
        if (i != i0 || j != j0) gap_damage(r, i0, i, j0, j);
        if (i < n) ++i;
        if (j < m) ++j;
    }
}

// Calls f(i) for each command i of f from `from` on whose rectangle meets q,
// skipping the blocks that do not where the frame has them.
template <typename F>
void each_meeting(frame& f, std::size_t from, const rect& q, F&& fn) {
    const bool by_blocks = index_blocks(f);
    for (std::size_t i = from; i < f.cmds.size();) {
        if (by_blocks && i % block_commands == 0 && !meets(f.blocks[i / block_commands], q)) {
            i += block_commands;
            continue;
        }
        if (meets(f.cmds[i].area, q)) fn(i);
        ++i;
    }
}

// The damage of a frame that moves a run (see Moved runs above). Outside the
// pixels moved, the damage found stands, with the run's own commands, whose
// pixels there are not moved, added. Inside, a pixel is drawn again where a
// command of cur after the box under the run, other than the run's, writes
// it, or one of last's does where the pixel comes from. by_reference: cur
// keeps parts of last by reference, so that the commands it draws after the
// box are its own and those of the kept parts of last after it.
void moved_damage(recorder& r, bool by_reference) {
    if (!r.moved.on) return;
    const moved_run& m = r.moved;
    const rect to = m.to;
    std::vector<rect>& v = r.scratch;
    v.clear();
    for (const rect& d : r.damage) push_outside(v, d, to);
    for (std::size_t k = m.run.a0; k < m.run.a1; ++k) push_outside(v, r.last.cmds[k].area, to);
    for (std::size_t k = m.run.b0; k < m.run.b1; ++k) push_outside(v, r.cur.cmds[k].area, to);
    const rect from = moved_by(to, -m.dy);
    std::size_t s = 0;  // the next kept part that does not end before the command looked at
    each_meeting(r.last, m.under_a + 1, join(to, from), [&](std::size_t i) {
        if (i >= m.run.a0 && i < m.run.a1) return;
        const rect& a = r.last.cmds[i].area;
        const rect was = meet(moved_by(a, m.dy), to);
        if (!was.empty()) v.push_back(was);
        if (!by_reference) return;
        while (s < r.kept.size() && r.kept[s].a1 <= i) ++s;
        if (s < r.kept.size() && r.kept[s].a0 <= i && meets(a, to)) v.push_back(meet(a, to));
    });
    each_meeting(r.cur, m.under_b + 1, to, [&](std::size_t i) {
        if (i < m.run.b0 || i >= m.run.b1) v.push_back(meet(r.cur.cmds[i].area, to));
    });
    std::swap(r.damage, v);
}

}  // namespace

bool damage_of(recorder& r) {
    r.moved.on = false;
    try {
        match(r, r.last, r.cur);
        r.damage.clear();
        // Shared commands come in the same order in both frames: between
        // each two of them lies one gap of each frame.
        // The walk goes up to each kept part matched whole, whose first
        // commands are a shared pair as every one of its commands is, and
        // steps over it: the same gaps as a walk over every command.
        std::size_t i = 0, j = 0;
        for (std::size_t s = 0; s < r.kept.size(); ++s) {
            if (!r.kept_whole[s]) continue;
            walk_gaps(r, i, j, r.kept[s].a0, r.kept[s].b0);
            i = r.kept[s].a1, j = r.kept[s].b1;
        }
        walk_gaps(r, i, j, r.last.cmds.size(), r.cur.cmds.size());
        moved_damage(r, false);
    } catch (const std::bad_alloc&) {
        r.moved.on = false;
        return false;
    }
    merge(r.damage);
    return true;
}

// Kept parts stay where they are in last and take no room in cur: between
// them lie the gaps, each compared and walked as damage_of walks the gaps
// between parts it steps over. A kept command that cannot be matched is
// drawn again where it lies. The gaps end at kept parts, which both frames
// draw alike: the same reasoning holds within each.
bool damage_of_kept(recorder& r) {
    r.moved.on = false;
    try {
        r.damage.clear();
        r.old_match.assign(r.last.cmds.size(), 0);
        r.new_match.assign(r.cur.cmds.size(), 0);
        std::size_t i = 0, j = 0;
        const auto region = [&r, &i, &j](std::size_t n, std::size_t m) {
            match_span_of(r, r.last, r.cur, {i, n, j, m}, r.applied == 0);
            walk_gaps(r, i, j, n, m);
        };
        for (std::size_t s = 0; s < r.kept.size(); ++s) {
            const match_span& k = r.kept[s];
            region(k.a0, k.b0);
            if (!r.kept_whole[s])
                for (std::size_t a = k.a0; a < k.a1; ++a)
                    if (!r.last.cmds[a].matchable) r.damage.push_back(r.last.cmds[a].area);
            i = k.a1;
            j = k.b0;
        }
        region(r.last.cmds.size(), r.cur.cmds.size());
        moved_damage(r, true);
    } catch (const std::bad_alloc&) {
        r.moved.on = false;
        return false;
    }
    merge(r.damage);
    return true;
}

}  // namespace genv::detail
