// Lists that scroll: a frame whose rows are the last frame's moved up or down
// takes their pixels from where they were instead of drawing them again.
// Random lists scroll by random steps, with boxes drawn between the list's
// background and its rows, over the rows, by a part kept from the frame
// before, with backgrounds that change colour, rows cut by the window's edge
// and frames read in the middle of their drawing. Every frame must show what
// drawing the same frames on a canvas shows, on a 32-bit window and on a
// 16-bit one, whose pixels reach it only through what the refresh uploads.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "frame.hpp"
#include "graphics.hpp"

using namespace genv;

namespace {

constexpr int w = 200, h = 160;

struct item {
    enum { box, line, text } kind;
    int x, y, a, b;  // box: size; line: the end
    std::uint32_t rgb;
    std::string s;
};

void draw(canvas& c, const item& it) {
    c << move_to(it.x, it.y) << color(it.rgb >> 16 & 0xFF, it.rgb >> 8 & 0xFF, it.rgb & 0xFF);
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
    }
}

// A part of the frame under a key that names what it draws.
struct part {
    std::vector<item> items;
    std::uint64_t key() const {
        std::string d;
        for (const item& it : items)
            d += std::to_string(it.kind) + ',' + std::to_string(it.x) + ',' + std::to_string(it.y) + ',' +
                 std::to_string(it.a) + ',' + std::to_string(it.b) + ',' + std::to_string(it.rgb) + ',' + it.s + ';';
        return std::hash<std::string>{}(d);
    }
};

const std::string words[] = {"alma",
                             "k\xF6rte",
                             "\xE1rv\xEDzt\xFBr\xF5 t\xFck\xF6rf\xFar\xF3g\xE9p",
                             "W",
                             "12:30",
                             "szilva szilva",
                             "\xC1"
                             "g",
                             ""};

// A list: a background, rows from item `first` on, each a box, a text and a
// line under it, the selected one in red, the background showing between
// them; a tint over the whole background, a stripe between it and the rows,
// a box over the rows and a track, each when asked for.
struct list {
    int x, y, wd, ht, row;
    std::uint32_t bg = 0x000000;
    int first = 0, selected = -1;
    bool tint = false, stripe = false, over = false, track = true;
    bool shortTexts = false;  // texts that end inside the list
    bool plain = false;       // rows that differ in their texts alone, mostly of one width
    int overY = 0;

    part draw() const {
        part p;
        p.items.push_back({item::box, x, y, wd, ht, 0xFFFFFF, ""});
        p.items.push_back({item::box, x + 1, y + 1, wd - 2, ht - 2, bg, ""});
        if (tint) p.items.push_back({item::box, x + 1, y + 1, wd - 2, ht - 2, 0x300030, ""});
        if (stripe) p.items.push_back({item::box, x + 4, y + ht / 2, wd / 2, 3, 0x00FF00, ""});
        for (int i = 0; i * row < ht; ++i) {
            const int n = first + i, top = y + 1 + i * row;
            const std::uint32_t face = n == selected ? 0xFA0000 : n % 3 == 0 && !plain ? 0x203040 : 0x000000;
            p.items.push_back({item::box, x + 1, top, wd - 2, row - 1, face, ""});
            p.items.push_back({item::text, x + 3, top + row - 3, 0, 0, 0xFFFFFF,
                               (shortTexts || plain ? "item " : words[n % 8]) + std::to_string(n)});
            p.items.push_back({item::line, x + 2, top + row - 1, x + wd / 3, top + row - 1,
                               0x808080u + (plain ? 0u : static_cast<std::uint32_t>(n % 7)), ""});
        }
        if (over) p.items.push_back({item::box, x + wd / 4, overY, wd / 3, 17, 0x0000FF, ""});
        if (track) {
            p.items.push_back({item::box, x + wd - 8, y, 8, ht, 0xFFFFFF, ""});
            p.items.push_back({item::box, x + wd - 7, y + 1 + first % (ht - 4), 6, 3, 0x000000, ""});
        }
        return p;
    }
};

// What the window shows at (x, y), as 0x00RRGGBB, read from the window's own surface.
std::uint32_t shown(int x, int y) {
    SDL_Surface* s = SDL_GetVideoSurface();
    const SDL_PixelFormat* f = s->format;
    Uint32 v = 0;
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * f->BytesPerPixel;
    if (f->BytesPerPixel == 2)
        v = *reinterpret_cast<const Uint16*>(p);
    else
        v = *reinterpret_cast<const Uint32*>(p);
    Uint8 r, g, b;
    SDL_GetRGB(v, const_cast<SDL_PixelFormat*>(f), &r, &g, &b);
    return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | b;
}

// The first pixel where the window does not show what the canvas holds, in
// the window's layout; "" where there is none.
std::string firstDifference(const canvas& want) {
    SDL_Surface* s = SDL_GetVideoSurface();
    SDL_LockSurface(s);
    std::string out;
    for (int y = 0; y < h && out.empty(); ++y)
        for (int x = 0; x < w && out.empty(); ++x) {
            const std::uint32_t c = want.pixel(x, y);
            Uint8 r, g, b;
            SDL_GetRGB(SDL_MapRGB(s->format, c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF), s->format, &r, &g, &b);
            const std::uint32_t expected = static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | b;
            if (shown(x, y) != expected)
                out = "at (" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(shown(x, y)) +
                      " shown, " + std::to_string(expected) + " drawn whole";
        }
    SDL_UnlockSurface(s);
    return out;
}

class MovedRows : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        detail::window_bpp = GetParam();
        ASSERT_TRUE(gout.open(w, h, false));
        detail::window_bpp = 32;
        gout.set_recording(true);
    }
    void TearDown() override { ASSERT_TRUE(gout.open(600, 600, false)); }

    // Draws the parts on the window, keeping those it can unless whole, and
    // reads a pixel before part readBefore; then the same on want.
    void frame(const std::vector<part>& parts, bool whole, int readBefore) {
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (static_cast<int>(i) == readBefore) (void)gout.pixel(0, 0);
            const std::uint64_t key = parts[i].key();
            if (!whole && gout.keep_part(key)) continue;
            gout.begin_part(key);
            for (const item& it : parts[i].items) draw(gout, it);
            gout.end_part();
        }
        gout << refresh;
        for (const part& p : parts)
            for (const item& it : p.items) draw(want, it);
    }

    canvas want{w, h};
};

TEST_P(MovedRows, ScrolledFramesShowWhatDrawingThemWholeDoes) {
    unsigned long long moved = 0, frames = 0;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 g(seed);
        const auto below = [&g](int n) { return static_cast<int>(g() % static_cast<unsigned>(n)); };
        const int rows[] = {9, 12, 30};
        list l{below(60) - 10, below(60) - 10, 60 + below(140), 40 + below(150), rows[below(3)]};
        part background{{{item::box, 0, 0, w, h, 0x102030, ""}}};
        part overlay{{{item::box, below(w), below(h), 20 + below(40), 10 + below(30), 0xFFFF00, ""}}};
        bool withOverlay = false;
        for (int step = 0; step < 120; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            const int r = below(20);
            if (r < 12) {
                l.first = std::max(0, l.first + (below(2) ? 1 : -1) * (1 + below(r < 8 ? 1 : 3)));
            } else if (r == 12) {
                l.selected = l.first + below(6);
            } else if (r == 13) {
                l.stripe = !l.stripe;
            } else if (r == 14) {
                l.over = !l.over;
                l.overY = l.y + below(l.ht);
            } else if (r == 15) {
                // scrolled too: the rows moved lie over another colour
                l.bg = l.bg == 0 ? 0x400000 : 0;
                ++l.first;
            } else if (r == 16) {
                withOverlay = !withOverlay;
                overlay.items[0].x = l.x + below(l.wd), overlay.items[0].y = l.y + below(l.ht);
            } else if (r == 17) {
                l.track = !l.track;
            } else if (r == 18) {
                l.plain = !l.plain;
            } else {
                // scrolled too: the rows moved lie over the background again, or over a tint of it
                l.tint = !l.tint;
                ++l.first;
            }
            std::vector<part> parts = {background, l.draw()};
            if (withOverlay) parts.push_back(overlay);
            const unsigned long long before = gout.stats().moved;
            frame(parts, below(3) == 0, below(8) == 0 ? below(static_cast<int>(parts.size()) + 1) : -1);
            moved += gout.stats().moved - before;
            if (r == 15) fprintf(stderr, "bg step %d moved %llu row %d\n", step, gout.stats().moved - before, l.row);
            if (r == 15) fprintf(stderr, "bg step %d moved %llu row %d\n", step, gout.stats().moved - before, l.row);
            ++frames;
            ASSERT_EQ(firstDifference(want), "");
        }
    }
    EXPECT_GT(moved, frames * 1000) << "the scrolled rows were drawn again, not moved";
}

// One list scrolled a row down and then up, alone over its background: the
// rows still shown are moved, and only the new row, the frame's edges and
// the track are drawn again.
TEST_P(MovedRows, AScrollDrawsOnlyTheRowItBringsIn) {
    list l{20, 10, 150, 122, 12};
    l.shortTexts = true;
    const part background{{{item::box, 0, 0, w, h, 0x102030, ""}}};
    frame({background, l.draw()}, true, -1);
    for (const int step : {1, -1, 2, -2}) {
        SCOPED_TRACE("step " + std::to_string(step));
        l.first = std::max(0, l.first + step);
        const groutput::frame_stats before = gout.stats();
        frame({background, l.draw()}, step < 0, -1);
        ASSERT_EQ(firstDifference(want), "");
        const unsigned long long filled = gout.stats().filled - before.filled;
        const unsigned long long movedNow = gout.stats().moved - before.moved;
        // The interior less the rows brought in and the track.
        EXPECT_GT(movedNow, 120u * 80u);
        // The rows brought in, three at most, the track and the edges: well under half the list.
        EXPECT_LT(filled, 150u * 122u / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, MovedRows, ::testing::Values(32, 16),
                         [](const ::testing::TestParamInfo<int>& i) { return std::to_string(i.param) + "bits"; });

}  // namespace
