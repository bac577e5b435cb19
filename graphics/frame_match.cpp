// Comparing a frame with the one before: which commands of each the other
// frame also has, in the same order, and the rectangles of those it does not.
#include <SDL.h>

#include <algorithm>
#include <cstring>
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

}  // namespace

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

}  // namespace genv::detail
