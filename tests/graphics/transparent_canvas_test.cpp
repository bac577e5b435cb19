// A transparent canvas drawn on between copies: every kind of drawing lands
// on its pixels exactly as on a plain canvas, each copy of it leaves the
// target under its black pixels alone (onto another canvas and onto the
// window, drawn at once or recorded), with the key turned on, off and on
// again; and drawing on it never has SDL encode its pixels again, which a
// copy with a colour key leaves for SDL to do once, at the next copy.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "graphics.hpp"
#include "support.hpp"

using namespace genv;
using namespace support;

namespace {

constexpr int W = 60, H = 40;

// Black with squares of colour, and a pixel of near-black that must be copied.
void paint(canvas& c) {
    c << move_to(0, 0) << color(0, 0, 0) << box(W, H);
    c << move_to(4, 4) << color(200, 30, 30) << box(12, 12);
    c << move_to(30, 8) << color(20, 160, 60) << box(20, 25);
    c << move_to(50, 2) << color(0, 0, 1) << box(1, 1);
}

void dot_at(canvas& c, int x, int y) {
    c << move_to(static_cast<unsigned>(x), static_cast<unsigned>(y));
    c.draw_dot();
}

struct write_case {
    const char* what;
    std::function<void(canvas&)> write;
};

// Each writes colours and black, over black and over colour.
const std::vector<write_case>& writes() {
    static const std::vector<write_case> cases = {
        {"dots",
         [](canvas& c) {
             for (int i = 0; i < 40; ++i) {
                 c << color(i % 3 ? 250 : 0, 4 * i, 0);
                 dot_at(c, (7 * i) % W, (11 * i) % H);
             }
         }},
        {"lines",
         [](canvas& c) {
             c << move_to(0, 0) << color(255, 255, 0) << line_to(59, 39) << color(0, 0, 0) << line_to(0, 39);
             c << move_to(10, 2) << color(90, 0, 200) << line(30, 5) << move_to(40, 20) << color(0, 0, 0)
               << line(-25, 0);
         }},
        {"boxes",
         [](canvas& c) {
             c << move_to(2, 20) << color(0, 0, 0) << box(20, 6) << color(10, 20, 250) << box(-6, 10);
             c << move_to(35, 12) << color(0, 0, 0) << box(8, 8);
         }},
        {"built-in text",
         [](canvas& c) {
             c << move_to(2, 16) << color(255, 255, 255) << text("Wq") << color(0, 0, 0) << text("#M");
             c << move_to(26, 30) << color(0, 200, 200) << text("g\n8");
         }},
        {"TrueType text",
         [](canvas& c) {
             ASSERT_TRUE(c.load_font(DEJAVU_SANS, 14, true));
             c << move_to(1, 5) << color(255, 240, 200) << text("Sail") << color(0, 0, 0) << text("ng");
         }},
        {"a copy onto it",
         [](canvas& c) {
             canvas stripes(20, 12);
             stripes << move_to(0, 0) << color(0, 0, 0) << box(20, 12);
             for (int x = 0; x < 20; x += 3)
                 stripes << move_to(static_cast<unsigned>(x), 0) << color(250, 0, 250) << line(0, 12);
             c.blitfrom(stripes, -1, -1, -1, -1, 5, 6);
             stripes.set_transparent(true);
             c.blitfrom(stripes, -1, -1, -1, -1, 33, 14);
         }},
        {"a copy of it onto itself", [](canvas& c) { c.blitfrom(c, 0, 0, 30, 20, 25, 18); }},
    };
    return cases;
}

std::vector<std::uint32_t> words(const canvas& c, int x0, int y0, int w, int h) {
    std::vector<std::uint32_t> v;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) v.push_back(c.pixel(x, y));
    return v;
}

// "" when every word of the canvas equals the reference's, else the first that differs.
std::string same_words(const canvas& got, const canvas& want) {
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (got.pixel(x, y) != want.pixel(x, y)) {
                std::ostringstream os;
                os << "at (" << x << ", " << y << ") expected " << hex(want.pixel(x, y)) << ", got "
                   << hex(got.pixel(x, y));
                return os.str();
            }
    return {};
}

// Copies land at (TX, TY); the region read back holds a border of a pixel
// around them, which they must leave alone.
constexpr int TX = 7, TY = 5;

// The colours a copy of the whole source leaves in that region of a target
// filled with the backdrop: the colour of each word of the source, but for
// its black words when keyed. (What a copy does with the bits that carry no
// colour is SDL's.)
std::vector<std::uint32_t> model(const canvas& source, bool keyed) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(W + 2) * (H + 2), backdrop);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const std::uint32_t v = source.pixel(x, y);
            if (!keyed || v != 0) out[static_cast<std::size_t>(y + 1) * (W + 2) + x + 1] = v & 0xFFFFFF;
        }
    return out;
}

enum class onto { canvas, window_at_once, window_recorded };

const char* name(onto t) {
    switch (t) {
        case onto::canvas:
            return "another canvas";
        case onto::window_at_once:
            return "the window, drawn at once";
        case onto::window_recorded:
            return "the window, recorded";
    }
    return "";
}

class TransparentCanvas : public Screen {
protected:
    void TearDown() override { gout.set_recording(true); }

    // The region of a target filled with the backdrop, after a copy of the
    // whole source.
    static std::vector<std::uint32_t> copied(onto where, const canvas& source) {
        canvas other(W + 20, H + 20);
        canvas& target = where == onto::canvas ? other : static_cast<canvas&>(gout);
        gout.set_recording(where == onto::window_recorded);
        kit::fill(target, backdrop);
        target.blitfrom(source, -1, -1, -1, -1, TX, TY);
        if (where != onto::canvas) gout << refresh;
        return words(target, TX - 1, TY - 1, W + 2, H + 2);
    }

    // Copies src and compares the result with the colours of the model and,
    // word for word, with a copy of a fresh canvas that holds ref's pixels,
    // one that nothing was drawn on since SDL first saw it.
    static std::string copy_matches(onto where, const canvas& src, const canvas& ref, bool keyed) {
        const std::vector<std::uint32_t> got = copied(where, src), exact = copied(where, canvas(ref)),
                                         colours = model(ref, keyed);
        for (std::size_t i = 0; i < got.size(); ++i)
            if (got[i] != exact[i] || (got[i] & 0xFFFFFF) != colours[i]) {
                std::ostringstream os;
                os << "copy onto " << name(where) << ": at (" << TX - 1 + static_cast<int>(i % (W + 2)) << ", "
                   << TY - 1 + static_cast<int>(i / (W + 2)) << ") expected " << hex(exact[i]) << " of colour "
                   << hex(colours[i]) << ", got " << hex(got[i]);
                return os.str();
            }
        return {};
    }
};

// The canvas is copied before and after each drawing, with the key on, then
// off, then on again; a canvas that gets the same drawing but is never copied
// onto another is the reference for every word.
TEST_F(TransparentCanvas, CopiesAfterDrawingKeepEveryWord) {
    for (const write_case& wc : writes())
        for (const onto where : {onto::canvas, onto::window_at_once, onto::window_recorded}) {
            SCOPED_TRACE(std::string(wc.what) + ", copied onto " + name(where));
            canvas src(W, H), ref(W, H);
            paint(src);
            paint(ref);
            int round = 0;
            for (const bool keyed : {true, false, true}) {
                SCOPED_TRACE("round " + std::to_string(++round) + (keyed ? ", key on" : ", key off"));
                src.set_transparent(keyed);
                ref.set_transparent(keyed);  // for its copies onto itself
                EXPECT_EQ(copy_matches(where, src, ref, keyed), "") << "before the drawing";
                wc.write(src);
                wc.write(ref);
                EXPECT_EQ(same_words(src, ref), "") << "the drawing itself";
                EXPECT_EQ(copy_matches(where, src, ref, keyed), "") << "after the drawing";
            }
        }
}

// A canvas whose surface can be looked at.
class surface_view : public canvas {
public:
    surface_view(int w, int h) : canvas(w, h) {}
    bool encoded() const { return (surface->flags & SDL_RLEACCEL) != 0; }
    bool keyed_black() const { return (surface->flags & SDL_SRCCOLORKEY) && surface->format->colorkey == 0; }
};

// After a keyed copy SDL keeps the source run-length encoded. Drawing on it,
// reading it or copying from it decodes it once and for good: the surface is
// never found encoded again until the next copy from it, which encodes it
// again, and the key stays on throughout.
TEST(TransparentCanvasEncoding, DrawingDecodesOnceAndTheNextCopyEncodesAgain) {
    const std::vector<write_case> uses = {
        {"dots", [](canvas& c) { dot_at(c, 3, 4); }},
        {"lines", [](canvas& c) { c << move_to(1, 1) << color(255, 0, 0) << line(10, 3); }},
        {"boxes", [](canvas& c) { c << move_to(5, 5) << color(0, 255, 0) << box(4, 4); }},
        {"built-in text", [](canvas& c) { c << move_to(2, 20) << text("ab"); }},
        {"copies onto it",
         [](canvas& c) {
             canvas small(4, 4);
             small << move_to(0, 0) << color(9, 9, 9) << box(4, 4);
             c.blitfrom(small, -1, -1, -1, -1, 1, 1);
         }},
        {"reads", [](canvas& c) { EXPECT_EQ(c.pixel(20, 20), 0xC81E1Eu); }},
        {"copies of it", [](canvas& c) { EXPECT_EQ(canvas(c).pixel(20, 20), 0xC81E1Eu); }},
    };
    canvas target(W, H);
    for (const write_case& use : uses) {
        SCOPED_TRACE(use.what);
        surface_view c(W, H);
        c << move_to(16, 16) << color(200, 30, 30) << box(10, 10);
        c.set_transparent(true);
        target.blitfrom(c, -1, -1, -1, -1, 0, 0);
        if (!c.encoded()) GTEST_SKIP() << "this SDL keeps no run-length encoding of a keyed source";
        int encodings = 0;
        for (int i = 0; i < 50; ++i) {
            use.write(c);
            encodings += c.encoded();
        }
        EXPECT_EQ(encodings, 0) << "the surface was found encoded after " << encodings << " of 50 uses";
        EXPECT_TRUE(c.keyed_black()) << "the key stays on";
        target.blitfrom(c, -1, -1, -1, -1, 0, 0);
        EXPECT_TRUE(c.encoded()) << "the next copy encodes the source again";
        c.set_transparent(false);
        EXPECT_FALSE(c.keyed_black());
        target.blitfrom(c, -1, -1, -1, -1, 0, 0);
        EXPECT_FALSE(c.encoded()) << "a plain copy encodes nothing";
    }
}

}  // namespace
