// Parts kept by reference. A frame that keeps most of the last one's parts
// holds only its own commands; the parts it keeps stay where they are, in
// the last frame. At the refresh the commands between the kept parts take
// the place of the last frame's commands there, in place where there are
// as many of them, so that a frame costs what changed in it and a walk
// over its parts, not a copy of every command.
#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "frame_record.hpp"

namespace genv::detail {

namespace {

// The commands of cur between kept runs, and what they replace in last: the
// k-th gap runs up to kept run k (the last one to the frames' ends).
// Its commands a0..a1-1 and parts q0..q1-1 of last, and commands b0..b1-1 and
// parts p0..p1-1 of cur.
struct gap {
    std::size_t a0, a1, b0, b1, p0, p1, q0, q1;
};

template <typename F>
void for_each_gap(const recorder& r, F f) {
    std::size_t a = 0, b = 0, p = 0, q = 0;
    for (std::size_t s = 0; s < r.kept.size(); ++s) {
        const match_span& k = r.kept[s];
        const recorder::kept_ref& run = r.kept_refs[s];
        f(gap{a, k.a0, b, k.b0, p, run.parts, q, run.part});
        a = k.a1;
        b = k.b0;
        p = run.parts;
        q = run.part + run.count;
    }
    f(gap{a, r.last.cmds.size(), b, r.cur.cmds.size(), p, r.cur.parts.size(), q, r.last.parts.size()});
}

// A kept part's commands, their text moved by shift in the frame they go to.
void move_text(command& c, std::uint32_t shift) {
    if (c.len) c.at += shift;
}

// Puts last.text in the order of the commands, without what no command uses:
// each part's text stays in one run, from its first command's to its last's.
void compact_text(recorder& r) {
    frame& f = r.last;
    std::string& out = r.spare.text;
    out.clear();
    out.reserve(f.text.size() > r.last_garbage ? f.text.size() - r.last_garbage : 0);
    std::size_t k = 0;
    const auto take_to = [&](std::size_t end) {
        for (; k < end; ++k) {
            command& c = f.cmds[k];
            if (!c.len) continue;
            const std::uint32_t at = static_cast<std::uint32_t>(out.size());
            out.append(f.text, c.at, c.len);
            c.at = at;
        }
    };
    for (part& p : f.parts) {
        take_to(p.c0);
        p.t0 = out.size();
        take_to(p.c1);
        p.t1 = out.size();
    }
    take_to(f.cmds.size());
    f.text.swap(out);
    out.clear();
    r.last_garbage = 0;
}

}  // namespace

part copy_part(frame& to, const frame& from, const part& p) {
    part q = p;
    q.c0 = to.cmds.size();
    q.c1 = q.c0 + (p.c1 - p.c0);
    q.t0 = to.text.size();
    q.t1 = q.t0 + (p.t1 - p.t0);
    to.cmds.insert(to.cmds.end(), from.cmds.begin() + static_cast<long>(p.c0),
                   from.cmds.begin() + static_cast<long>(p.c1));
    // The text moves with the commands: each keeps its place relative to the part's.
    const std::uint32_t shift = static_cast<std::uint32_t>(q.t0 - p.t0);
    if (shift != 0 || p.images)
        for (std::size_t k = q.c0; k < q.c1; ++k) {
            command& c = to.cmds[k];
            move_text(c, shift);
            if (c.image) ++c.image->refcount;  // each frame frees its own reference
        }
    to.text.append(from.text, p.t0, p.t1 - p.t0);
    to.bytes += p.bytes;
    to.parts.push_back(q);
    return q;
}

bool materialize(recorder& r) {
    if (!kept_by_reference(r)) return true;
    frame& n = r.spare;
    const frame& cur = r.cur;
    const frame& last = r.last;
    std::size_t cmds = cur.cmds.size(), text = cur.text.size(), parts = cur.parts.size();
    for (std::size_t s = 0; s < r.kept.size(); ++s) {
        const recorder::kept_ref& run = r.kept_refs[s];
        cmds += r.kept[s].a1 - r.kept[s].a0;
        parts += run.count;
        for (std::size_t i = run.part; i < run.part + run.count; ++i) text += last.parts[i].t1 - last.parts[i].t0;
    }
    try {
        n.cmds.reserve(cmds);
        n.text.reserve(text);
        n.parts.reserve(parts);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::size_t b = 0, tb = 0, pi = 0;  // cur's commands, text and parts taken so far
    // cur's own commands up to command c_end and text t_end, with its parts up to p_end.
    const auto own = [&](std::size_t c_end, std::size_t t_end, std::size_t p_end) {
        const std::size_t dc = n.cmds.size() - b;
        const std::uint32_t dt = static_cast<std::uint32_t>(n.text.size() - tb);
        for (std::size_t k = b; k < c_end; ++k) {
            command c = cur.cmds[k];
            move_text(c, dt);
            n.cmds.push_back(c);
        }
        n.text.append(cur.text, tb, t_end - tb);
        for (; pi < p_end; ++pi) {
            part q = cur.parts[pi];
            q.c0 += dc, q.c1 += dc, q.t0 += dt, q.t1 += dt;
            n.parts.push_back(q);
        }
        b = c_end;
        tb = t_end;
    };
    for (std::size_t s = 0; s < r.kept.size(); ++s) {
        match_span& k = r.kept[s];
        const recorder::kept_ref& run = r.kept_refs[s];
        own(k.b0, run.text, run.parts);
        k.b0 = n.cmds.size();
        // part by part: the texts of a run's parts need not follow each other
        for (std::size_t i = run.part; i < run.part + run.count; ++i) copy_part(n, last, last.parts[i]);
        k.b1 = n.cmds.size();
    }
    own(cur.cmds.size(), cur.text.size(), cur.parts.size());
    // The images of cur's own commands now belong to n.
    for (command& c : r.cur.cmds) c.image = nullptr;
    n.bytes += cur.bytes;
    std::swap(r.cur, r.spare);
    r.spare.cmds.clear();
    r.spare.text.clear();
    r.spare.parts.clear();
    r.spare.bytes = 0;
    r.spare.indexed = 0;
    r.kept_copied = true;
    return true;
}

bool splice_into_last(recorder& r) {
    frame& last = r.last;
    frame& cur = r.cur;
    // Where every gap has as many commands as it replaces, they are
    // overwritten in place, and so are the parts where they number the same;
    // otherwise the frame is put together anew.
    bool cmds_in_place = true, parts_in_place = true;
    std::size_t cmds = 0;
    for_each_gap(r, [&](const gap& g) {
        cmds_in_place = cmds_in_place && g.a1 - g.a0 == g.b1 - g.b0;
        parts_in_place = parts_in_place && g.q1 - g.q0 == g.p1 - g.p0;
        cmds += g.b1 - g.b0;
    });
    parts_in_place = parts_in_place && cmds_in_place;
    for (const match_span& k : r.kept) cmds += k.a1 - k.a0;
    const std::uint32_t base = static_cast<std::uint32_t>(last.text.size());
    try {
        if (last.text.size() + cur.text.size() >= max_text) return false;
        if (!parts_in_place) r.spare_parts.reserve(last.parts.size() + cur.parts.size());
        if (!cmds_in_place) r.spare.cmds.reserve(cmds);
        last.text.append(cur.text);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Nothing below allocates. What the gaps of last held goes.
    std::size_t dropped = 0;
    for_each_gap(r, [&](const gap& g) {
        for (std::size_t i = g.a0; i < g.a1; ++i) {
            command& c = last.cmds[i];
            dropped += command_bytes(c);
            r.last_garbage += c.len;
            if (c.image) SDL_FreeSurface(c.image);
            c.image = nullptr;
        }
    });
    for (command& c : cur.cmds) move_text(c, base);
    std::vector<part>& parts = r.spare_parts;
    parts.clear();
    std::size_t at = 0;  // where the next command goes in the new frame
    std::size_t s = 0;
    for_each_gap(r, [&](const gap& g) {
        // cur's own parts, moved to where their commands go
        const std::size_t dc = at - g.b0;
        for (std::size_t pi = g.p0; pi < g.p1; ++pi) {
            part q = cur.parts[pi];
            q.c0 += dc, q.c1 += dc, q.t0 += base, q.t1 += base;
            if (parts_in_place)
                last.parts[g.q0 + (pi - g.p0)] = q;
            else
                parts.push_back(q);
        }
        if (cmds_in_place) {
            std::copy(cur.cmds.begin() + static_cast<long>(g.b0), cur.cmds.begin() + static_cast<long>(g.b1),
                      last.cmds.begin() + static_cast<long>(g.a0));
            reindex_blocks(last, g.a0, g.a1);
        } else {
            r.spare.cmds.insert(r.spare.cmds.end(), cur.cmds.begin() + static_cast<long>(g.b0),
                                cur.cmds.begin() + static_cast<long>(g.b1));
        }
        at += g.b1 - g.b0;
        if (s == r.kept.size()) return;
        // the kept run, moved as its commands are
        const match_span& k = r.kept[s];
        const recorder::kept_ref& run = r.kept_refs[s];
        if (!parts_in_place) {
            const std::size_t first = parts.size();
            parts.insert(parts.end(), last.parts.begin() + static_cast<long>(run.part),
                         last.parts.begin() + static_cast<long>(run.part + run.count));
            if (at != k.a0)
                for (std::size_t i = first; i < parts.size(); ++i)
                    parts[i].c0 = parts[i].c0 - k.a0 + at, parts[i].c1 = parts[i].c1 - k.a0 + at;
        }
        if (!cmds_in_place)
            r.spare.cmds.insert(r.spare.cmds.end(), last.cmds.begin() + static_cast<long>(k.a0),
                                last.cmds.begin() + static_cast<long>(k.a1));
        at += k.a1 - k.a0;
        ++s;
    });
    if (!cmds_in_place) {
        last.cmds.swap(r.spare.cmds);
        last.indexed = 0;
        r.spare.cmds.clear();  // the images moved with the commands
        r.spare.indexed = 0;
    }
    if (!parts_in_place) {
        last.parts.swap(parts);
        parts.clear();
    }
    last.bytes = last.bytes - dropped + cur.bytes;
    // cur's images now belong to last.
    for (command& c : cur.cmds) c.image = nullptr;
    if (r.last_garbage > (1u << 16) && r.last_garbage > last.text.size() / 2) {
        try {
            compact_text(r);
        } catch (const std::bad_alloc&) {
            // kept as it is, garbage and all
        }
    }
    return true;
}

void draw_kept_frame_directly(recorder& r) {
    const rect all = r.whole();
    std::size_t b = 0;
    const auto own = [&](std::size_t end) {
        for (; b < end; ++b) draw_command(r, r.cur.cmds[b], r.cur.text.data() + r.cur.cmds[b].at, all);
    };
    for (const match_span& k : r.kept) {
        own(k.b0);
        for (std::size_t i = k.a0; i < k.a1; ++i)
            draw_command(r, r.last.cmds[i], r.last.text.data() + r.last.cmds[i].at, all);
    }
    own(r.cur.cmds.size());
}

}  // namespace genv::detail
