// What a frame draws again when it differs from the last by a few commands:
// the pixels of those commands, wherever they stand in the frame and however
// long it is, and of a changed text only the columns from its first changed
// letter on; and frames that differ in many places, whatever the comparison
// makes of them, leave every pixel as drawing the whole frame would.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "frame.hpp"
#include "graphics.hpp"

using namespace genv;

namespace {

constexpr int side = 1024;

struct box_cmd {
    int x, y, w, h;
    std::uint32_t colour;
};
using frame = std::vector<box_cmd>;

void draw(const frame& f) {
    for (const box_cmd& b : f)
        gout << move_to(b.x, b.y) << color(b.colour >> 16 & 0xFF, b.colour >> 8 & 0xFF, b.colour & 0xFF)
             << box(b.w, b.h);
}

// The window as drawing the frame's boxes one after the other leaves it.
std::vector<std::uint32_t> painted(const frame& f, int w, int h) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    for (const box_cmd& b : f)
        for (int y = std::max(b.y, 0); y < std::min(b.y + b.h, h); ++y)
            for (int x = std::max(b.x, 0); x < std::min(b.x + b.w, w); ++x)
                px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = b.colour;
    return px;
}

// "" when the window shows what drawing the frame at once would, else the first pixel that differs.
std::string mismatch(const frame& f, int w, int h) {
    const std::vector<std::uint32_t> want = painted(f, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t got = gout.pixel(x, y);
            const std::uint32_t expected =
                want[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
            if (got != expected)
                return "at (" + std::to_string(x) + ", " + std::to_string(y) + ") expected " +
                       std::to_string(expected) + ", got " + std::to_string(got);
        }
    return "";
}

// A window-sized background, then n one-pixel boxes, each its own colour,
// in rows two pixels apart across the top of the window (100,000 of them
// fill rows 0 to 399), so none touches another.
frame base(int n) {
    frame f = {{0, 0, side, side, 0x102030}};
    for (int i = 0; i < n; ++i)
        f.push_back({i % 500 * 2, i / 500 * 2, 1, 1, 0x800000u | static_cast<std::uint32_t>(i)});
    return f;
}

// 4 x 4 boxes in the empty lower part of the window, far from each other.
const box_cmd marker_a = {100, 700, 4, 4, 0xFFFF00}, marker_b = {800, 900, 4, 4, 0x00FFFF},
              marker_c = {500, 800, 4, 4, 0xFF00FF};

// base(n) with the boxes put at the given places of its order, after the
// background (place 1) at the earliest and after its last box (place n + 1)
// at the latest; a later place counts in the frame already holding the earlier boxes.
frame with(int n, std::initializer_list<std::pair<box_cmd, int>> boxes) {
    frame f = base(n);
    for (const auto& [b, place] : boxes) f.insert(f.begin() + place, b);
    return f;
}

struct redraw_case {
    std::string what;
    frame before, after;
    unsigned long long filled, uploaded;  // pixels
};

std::vector<redraw_case> cases_for(int n) {
    const int mid = n / 2 + 1, last = n + 1;
    std::vector<redraw_case> cs = {
        {"the same frame again", base(n), base(n), 0, 0},
        {"two boxes inserted side by side", base(n), with(n, {{marker_a, mid}, {marker_b, mid + 1}}), 32, 32},
        {"two boxes inserted at the two ends", base(n), with(n, {{marker_a, 1}, {marker_b, last + 1}}), 32, 32},
        {"two boxes deleted side by side", with(n, {{marker_a, mid}, {marker_b, mid + 1}}), base(n), 32, 32},
        {"two boxes deleted at the two ends", with(n, {{marker_a, 1}, {marker_b, last + 1}}), base(n), 32, 32},
        {"a box moved from the start to the end of the order", with(n, {{marker_a, 1}}), with(n, {{marker_a, last}}),
         16, 16},
        {"a box moved in the order and across the window", with(n, {{marker_a, last}}), with(n, {{marker_c, 1}}), 32,
         32},
        {"one inserted and one deleted at the two ends", with(n, {{marker_a, last}}), with(n, {{marker_b, 1}}), 32, 32},
    };
    if (n >= 1000) {
        cs.push_back({"two boxes inserted 1,000 commands apart", base(n),
                      with(n, {{marker_a, mid - 500}, {marker_b, mid + 501}}), 32, 32});
        cs.push_back({"two boxes deleted 1,000 commands apart", with(n, {{marker_a, mid - 500}, {marker_b, mid + 501}}),
                      base(n), 32, 32});
    }
    return cs;
}

class Redraw : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gout.open(side, side, false)); }
};

TEST_P(Redraw, AFewEditsCostTheirOwnPixelsAtAnyFrameSize) {
    const int n = GetParam();
    for (const redraw_case& c : cases_for(n)) {
        SCOPED_TRACE(c.what + ", " + std::to_string(n) + " commands");
        detail::forget_last_frame();
        draw(c.before);
        gout << refresh;
        const groutput::frame_stats before = gout.stats();
        draw(c.after);
        gout << refresh;
        EXPECT_EQ(gout.stats().filled - before.filled, c.filled);
        EXPECT_EQ(gout.stats().uploaded - before.uploaded, c.uploaded);
        EXPECT_EQ(mismatch(c.after, side, side), "");
    }
}

INSTANTIATE_TEST_SUITE_P(FrameSizes, Redraw, ::testing::Values(10, 1000, 100000),
                         [](const ::testing::TestParamInfo<int>& p) { return std::to_string(p.param) + "_commands"; });

// A text edited in place: the frame draws again the columns from its first
// changed letter to the end of the longer text, no more, as long as both
// texts are one line from the same pen in the same colour; else both whole.
struct text_case {
    std::string what;
    int x0, y0;  // the pen, before and after
    std::string before;
    int x1, y1;
    std::string after;
    std::uint32_t colour1;  // after; before is white
    bool narrow;            // the damage starts at the first changed letter
};

TEST(RedrawText, AnEditedTextCostsItsColumnsFromTheFirstChange) {
    constexpr int w = 600, h = 120, cell_w = 8, cell_h = 17;
    ASSERT_TRUE(gout.open(w, h, false));
    const std::string line(60, 'm');
    const std::string changed_mid = line.substr(0, 30) + "x" + line.substr(31);
    const std::string with_break = line.substr(0, 30) + "\n" + line.substr(30);
    const text_case cases[] = {
        {"a letter appended", 10, 40, line, 10, 40, line + "y", 0xFFFFFF, true},
        {"the last letter deleted", 10, 40, line, 10, 40, line.substr(1), 0xFFFFFF, true},
        {"a letter changed in the middle", 10, 40, line, 10, 40, changed_mid, 0xFFFFFF, true},
        {"a letter inserted in the middle", 10, 40, line, 10, 40, line.substr(0, 30) + "x" + line.substr(30), 0xFFFFFF,
         true},
        {"the first letter changed", 10, 40, line, 10, 40, "x" + line.substr(1), 0xFFFFFF, true},
        {"two lines, the second changed", 10, 40, with_break, 10, 40, with_break + "y", 0xFFFFFF, false},
        {"another colour", 10, 40, line, 10, 40, line + "y", 0xFFFF00, false},
        {"another pen", 10, 40, line, 11, 40, line + "y", 0xFFFFFF, false},
    };
    const auto draw_text = [](int x, int y, const std::string& s, std::uint32_t c) {
        gout << move_to(0, 0) << color(16, 32, 48) << box(w, h) << move_to(x, y)
             << color(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF) << text(s);
    };
    const auto window = [] {
        std::vector<std::uint32_t> px;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) px.push_back(gout.pixel(x, y));
        return px;
    };
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.what);
        detail::forget_last_frame();
        draw_text(c.x1, c.y1, c.after, c.colour1);
        gout << refresh;
        const std::vector<std::uint32_t> whole = window();
        detail::forget_last_frame();
        draw_text(c.x0, c.y0, c.before, 0xFFFFFF);
        gout << refresh;
        const groutput::frame_stats before = gout.stats();
        draw_text(c.x1, c.y1, c.after, c.colour1);
        gout << refresh;
        EXPECT_EQ(window(), whole) << "the window differs from the frame drawn whole";
        std::size_t same = 0;
        while (same < c.before.size() && same < c.after.size() && c.before[same] == c.after[same]) ++same;
        const unsigned long long tail =
            static_cast<unsigned long long>(std::max(c.before.size(), c.after.size()) - same) * cell_w * cell_h;
        const unsigned long long uploaded = gout.stats().uploaded - before.uploaded;
        EXPECT_GT(uploaded, 0u);
        if (c.narrow)
            EXPECT_LE(uploaded, tail);
        else
            EXPECT_GT(uploaded, tail) << "drawn again from the first changed letter only";
    }
    ASSERT_TRUE(gout.open(600, 600, false));
}

// Frames of boxes in a few sizes, places and colours, so that many of
// their commands equal one another, each made of the last by edits at
// random places: inserted, deleted and changed commands, few or so many
// that the comparison gives up following them.
TEST(RedrawRandom, EditedFramesShowWhatDrawingThemWholeWould) {
    constexpr int w = 96, h = 64;
    ASSERT_TRUE(gout.open(w, h, false));
    std::mt19937 rng(22);
    const auto any_box = [&] {
        const std::uint32_t colours[] = {0x000000, 0xFFFFFF, 0x3060C0};
        return box_cmd{static_cast<int>(rng() % 10) * 8, static_cast<int>(rng() % 6) * 8,
                       static_cast<int>(1 + rng() % 3) * 6, static_cast<int>(1 + rng() % 3) * 6, colours[rng() % 3]};
    };
    struct run {
        std::size_t commands;
        std::size_t edits;  // per frame
    } runs[] = {{40, 1}, {40, 6}, {300, 3}, {300, 60}, {10000, 4}, {10000, 3000}};
    for (const run& r : runs) {
        SCOPED_TRACE(std::to_string(r.commands) + " commands, " + std::to_string(r.edits) + " edits a frame");
        frame f = {{0, 0, w, h, 0x808080}};  // never edited
        for (std::size_t i = 0; i < r.commands; ++i) f.push_back(any_box());
        detail::forget_last_frame();
        for (int step = 0; step < 6; ++step) {
            draw(f);
            gout << refresh;
            const std::string m = mismatch(f, w, h);
            ASSERT_EQ(m, "") << "frame " << step;
            for (std::size_t e = 0; e < r.edits; ++e) {
                const std::size_t at = 1 + rng() % f.size();
                const unsigned kind = f.size() == 1 ? 0 : rng() % 3;
                if (kind == 0)
                    f.insert(f.begin() + static_cast<long>(at), any_box());
                else if (at < f.size() && kind == 1)
                    f.erase(f.begin() + static_cast<long>(at));
                else if (at < f.size())
                    f[at] = any_box();
            }
        }
    }
    ASSERT_TRUE(gout.open(600, 600, false));
}

}  // namespace
