// Frames that keep parts of the last one: random frames of parts, each part a
// few boxes, lines, texts and copies under a key, changed, added and taken
// out from frame to frame, with commands of no part between them. Whatever a
// frame keeps, redraws or reads back in the middle of its drawing, the
// window must show what drawing the same frame on a canvas of its own shows,
// the pen must stand where drawing it leaves it, and the frame recorded must
// hold what drawing it whole records.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "graphics.hpp"

using namespace genv;

namespace {

constexpr int w = 160, h = 120;

struct item {
    enum { box, line, text, copy } kind;
    int x, y, a, b;  // box: size; line: the end; copy: the source's corner
    int r, g, bl;
    std::string s;
};

struct part {
    std::uint64_t key;
    std::vector<item> items;
    bool loose = false;  // drawn outside any part
};

// The source of the copies: a canvas of its own with a pattern on it.
canvas& pattern() {
    static canvas c = [] {
        canvas p(40, 40);
        for (int i = 0; i < 40; i += 5) p << move_to(i, 0) << color(i * 6, 255 - i * 6, 90) << box(5, 40);
        return p;
    }();
    return c;
}

void draw(canvas& c, const item& it) {
    c << move_to(it.x, it.y) << color(it.r, it.g, it.bl);
    switch (it.kind) {
        case item::box:
            c << box(it.a, it.b);
            break;
        case item::line:
            c << line_to(static_cast<unsigned>(it.a), static_cast<unsigned>(it.b));
            break;
        case item::text:
            c << genv::text(it.s);
            break;
        case item::copy:
            c.blitfrom(pattern(), it.a, it.b, 12, 9, it.x, it.y);
            break;
    }
}

class maker {
public:
    explicit maker(unsigned seed) : g(seed) {}
    int below(int n) { return static_cast<int>(g() % static_cast<unsigned>(n)); }

    item any() {
        item it{};
        it.kind = static_cast<decltype(it.kind)>(below(10) < 4 ? 0 : below(10) < 6 ? 2 : below(2) ? 1 : 3);
        it.x = below(w + 10) - 5, it.y = below(h + 10) - 5;
        it.a = below(50), it.b = below(40);
        // few colours, so that many commands equal others
        static const int tones[] = {0, 128, 255};
        it.r = tones[below(3)], it.g = tones[below(3)], it.bl = tones[below(3)];
        if (it.kind == item::line) it.a = below(w), it.b = below(h);
        if (it.kind == item::copy) it.a = below(30), it.b = below(30);
        if (it.kind == item::text) {
            static const std::string words[] = {"alma", "k\xF6rte", "W", "", "szilva szilva", "12:30"};
            it.s = words[below(6)];
            // now and then a long one, so that texts no command uses pile up
            if (below(8) == 0) it.s = std::string(static_cast<std::size_t>(500 + below(3000)), 'x');
        }
        return it;
    }
    part anyPart(bool loose = false) {
        part p{next++, {}, loose};
        for (int n = below(5); n > 0; --n) p.items.push_back(any());
        return p;
    }
    void edit(std::vector<part>& frame) {
        for (int n = below(4); n > 0; --n) {
            const std::size_t at = static_cast<std::size_t>(below(static_cast<int>(frame.size()) + 1));
            switch (below(6)) {
                case 0:
                    frame.insert(frame.begin() + static_cast<long>(at), anyPart(below(5) == 0));
                    break;
                case 1:
                    if (at < frame.size()) frame.erase(frame.begin() + static_cast<long>(at));
                    break;
                case 2:  // the same number of commands, other colours: drawn in place
                    if (at < frame.size() && !frame[at].items.empty()) {
                        frame[at].key = next++;
                        frame[at].items[static_cast<std::size_t>(below(static_cast<int>(frame[at].items.size())))].r ^=
                            0x80;
                    }
                    break;
                default:
                    if (at < frame.size()) frame[at] = anyPart(frame[at].loose);
            }
        }
    }

private:
    std::mt19937 g;
    std::uint64_t next = 1;
};

std::string firstDifference(const canvas& want) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (gout.pixel(x, y) != want.pixel(x, y))
                return "at (" + std::to_string(x) + ", " + std::to_string(y) +
                       "): " + std::to_string(gout.pixel(x, y)) + " shown, " + std::to_string(want.pixel(x, y)) +
                       " drawn whole";
    return "";
}

bool operator==(const groutput::drawn& a, const groutput::drawn& b) {
    return a.kind == b.kind && a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.colour == b.colour &&
           a.str == b.str;
}

// Where a frame's drawing starts: a move_to off the canvas leaves the pen
// where it was, so what such a part draws depends on it.
struct start {
    int x, y, r, g, b;
};

// Draws the frame on the window from the start, keeping what it can unless
// whole, and reads a pixel before part readAfter; returns the parts kept.
// In batches, the parts between a loose one and the next, or the read, are
// kept with one keep_parts, each it cannot keep drawn and the rest tried again.
long drawFrame(const std::vector<part>& frame, const start& from, bool whole, bool batches, int readAfter, maker& m) {
    gout << move_to(from.x, from.y) << color(from.r, from.g, from.b);
    long kept = 0;
    const auto drawPart = [](const part& p) {
        gout.begin_part(p.key);
        for (const item& it : p.items) draw(gout, it);
        gout.end_part();
    };
    for (std::size_t i = 0; i < frame.size();) {
        const part& p = frame[i];
        if (static_cast<int>(i) == readAfter) (void)gout.pixel(m.below(w), m.below(h));
        if (p.loose) {
            for (const item& it : p.items) draw(gout, it);
            ++i;
            continue;
        }
        if (whole) {
            drawPart(p);
            ++i;
            continue;
        }
        if (!batches) {
            if (gout.keep_part(p.key))
                ++kept;
            else
                drawPart(p);
            ++i;
            continue;
        }
        std::vector<std::uint64_t> keys;
        std::size_t end = i;
        while (end < frame.size() && !frame[end].loose && (end == i || static_cast<int>(end) != readAfter))
            keys.push_back(frame[end++].key);
        for (std::size_t done = 0; done < keys.size(); ++done) {
            const std::size_t n = gout.keep_parts(keys.data() + done, keys.size() - done);
            kept += static_cast<long>(n);
            done += n;
            if (done == keys.size()) break;
            drawPart(frame[i + done]);
        }
        i = end;
    }
    gout << refresh;
    return kept;
}

TEST(KeptParts, FramesShowAndHoldWhatDrawingThemWholeDoes) {
    ASSERT_TRUE(gout.open(w, h, false));
    gout.set_recording(true);
    // The window is not cleared between frames: each is drawn over the
    // last, on the window as on this canvas.
    canvas want(w, h);
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        maker m(seed);
        std::vector<part> frame;
        for (int i = 0; i < 30; ++i) frame.push_back(m.anyPart(i % 7 == 3));
        // A ticker in the middle whose long text changes in every frame, so
        // that texts no command uses pile up in the frame kept.
        const std::size_t tickerAt = 15;
        frame.insert(frame.begin() + static_cast<long>(tickerAt), part{1u << 30, {}, false});
        long kept = 0;
        start from{0, 0, 255, 255, 255};
        for (int step = 0; step < 160; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            for (part& p : frame)
                if (p.key >= 1u << 30) {
                    p.key = (1u << 30) + static_cast<unsigned>(step);
                    p.items = {item{item::text, 2, 60, 0, 0, 255, 255, 0,
                                    std::string(4000, static_cast<char>('a' + step % 26))}};
                }
            // Some frames are read in the middle of their drawing, in the last
            // ten of every forty: the thirty before take the frames into each
            // other, the ticker's old texts piling up.
            const int readAfter = step % 40 >= 30 && m.below(3) == 0 ? m.below(static_cast<int>(frame.size()) + 1) : -1;
            // mostly from where the frame before started, now and then from elsewhere
            if (m.below(4) == 0) from = {m.below(w), m.below(h), 255, m.below(2) * 255, 0};
            want << move_to(from.x, from.y) << color(from.r, from.g, from.b);
            for (const part& p : frame)
                for (const item& it : p.items) draw(want, it);
            kept += drawFrame(frame, from, false, step % 3 == 1, readAfter, m);
            ASSERT_EQ(firstDifference(want), "");
            ASSERT_EQ(gout.x(), want.x());
            ASSERT_EQ(gout.y(), want.y());
            if (step % 40 == 39 || step % 40 == 25) {
                // The record of the frame kept holds what the same frame drawn whole records.
                const std::vector<groutput::drawn> keptRecord = gout.last_frame();
                drawFrame(frame, from, true, false, -1, m);
                want << move_to(from.x, from.y) << color(from.r, from.g, from.b);
                for (const part& p : frame)
                    for (const item& it : p.items) draw(want, it);
                const std::vector<groutput::drawn> wholeRecord = gout.last_frame();
                ASSERT_EQ(keptRecord.size(), wholeRecord.size());
                for (std::size_t i = 0; i < keptRecord.size(); ++i)
                    ASSERT_TRUE(keptRecord[i] == wholeRecord[i]) << "command " << i << " of " << keptRecord.size();
                ASSERT_EQ(firstDifference(want), "");
            }
            m.edit(frame);
        }
        EXPECT_GT(kept, 1000) << "the frames kept next to nothing";
    }
    ASSERT_TRUE(gout.open(600, 600, false));
}

// The frame of cards under keys, drawn in order on a black window: each a
// square in a place and a colour of its own, and each leaving the pen and
// the colour as it found them, so that any card can follow any other.
void drawCard(canvas& c, std::uint64_t key) {
    const int k = static_cast<int>(key);
    c << move_to(4 + (k % 8) * 18, 4 + (k / 8) * 18) << color(40 * (k % 6), 255 - 30 * (k % 8), 90) << box(14, 14);
    c << move_to(0, 0) << color(0, 0, 0);
}

void drawCards(canvas& c, const std::vector<std::uint64_t>& keys) {
    c << move_to(0, 0) << color(0, 0, 0) << box(w, h) << move_to(0, 0);
    for (const std::uint64_t k : keys) drawCard(c, k);
}

// keep_parts keeps up to a card that changed, moved or is new, and goes on
// after the caller has drawn it. A key that is not the next card's while the
// key after it is the card after that's is taken for a changed drawing and
// not looked for further on, so a card moved before the one it followed is
// drawn again and the cards after it are kept.
TEST(KeptParts, KeepingStopsAtACardThatChangedAndGoesOnAfterIt) {
    struct frames {
        std::vector<std::uint64_t> last, now;
        std::vector<std::size_t> kept;  // what each keep_parts keeps
    };
    const frames cases[] = {
        {{1, 2, 3, 4}, {1, 9, 3, 4}, {1, 2}},     // 2 changed into 9
        {{1, 2, 3, 4}, {1, 3, 4}, {3}},           // 2 gone
        {{1, 2, 3, 4}, {1, 5, 2, 3, 4}, {1, 3}},  // 5 new
        {{1, 2, 3, 4}, {9, 8, 3, 4}, {0, 0, 2}},  // 1 and 2 changed
        {{1, 2, 3, 4}, {1, 4, 3}, {1, 1}},        // 4 moved before 3: drawn again
    };
    ASSERT_TRUE(gout.open(w, h, false));
    gout.set_recording(true);
    canvas want(w, h);
    for (const frames& f : cases) {
        SCOPED_TRACE(::testing::PrintToString(f.now));
        gout << move_to(0, 0) << color(0, 0, 0) << box(w, h) << move_to(0, 0);
        for (const std::uint64_t k : f.last) {
            gout.begin_part(k);
            drawCard(gout, k);
            gout.end_part();
        }
        gout << refresh;

        gout << move_to(0, 0) << color(0, 0, 0) << box(w, h) << move_to(0, 0);
        std::vector<std::size_t> kept;
        for (std::size_t done = 0; done < f.now.size(); ++done) {
            const std::size_t n = gout.keep_parts(f.now.data() + done, f.now.size() - done);
            kept.push_back(n);
            done += n;
            if (done == f.now.size()) break;
            gout.begin_part(f.now[done]);
            drawCard(gout, f.now[done]);
            gout.end_part();
        }
        gout << refresh;
        EXPECT_EQ(kept, f.kept);
        drawCards(want, f.now);
        ASSERT_EQ(firstDifference(want), "");
    }
    ASSERT_TRUE(gout.open(600, 600, false));
}

}  // namespace
