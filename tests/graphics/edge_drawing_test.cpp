// Drawing at and past every edge, on canvases of a few sizes and on the
// window: commands from each corner with lengths up to the ends of int,
// boxes whose far corner lies just off each side, lines leaving each side,
// text at every row and column where it stops, in the built-in font and in
// DejaVu Sans, and copies with source rectangles partly or wholly outside.
// Every pixel of the surface is read back and compared with the set the
// drawing rules allow; the sanitizer build checks the memory around it.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support.hpp"

using namespace genv;
using namespace support;

namespace {

const char* const dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr std::uint32_t ink = 0xC08040;

using Point = std::pair<long long, long long>;

std::vector<std::uint32_t> snapshot(const canvas& c) {
    std::vector<std::uint32_t> px;
    px.reserve(static_cast<std::size_t>(c.width()) * c.height());
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) px.push_back(at(c, x, y));
    return px;
}

std::set<Point> changed(const canvas& c, const std::vector<std::uint32_t>& before) {
    std::set<Point> out;
    std::size_t i = 0;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x, ++i)
            if (at(c, x, y) != before[i]) out.insert({x, y});
    return out;
}

// Everything not of the backdrop colour, on a canvas cleared to it.
std::set<Point> painted(const canvas& c) {
    std::set<Point> out;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (at(c, x, y) != backdrop) out.insert({x, y});
    return out;
}

bool on(const canvas& c, long long x, long long y) { return 0 <= x && x < c.width() && 0 <= y && y < c.height(); }

std::string name(const Point& p) { return "(" + std::to_string(p.first) + ", " + std::to_string(p.second) + ")"; }

// The painted set against the expected one, and the pen; empty when they agree.
std::string compare(const canvas& c, const std::set<Point>& got, const std::set<Point>& want, Point pen) {
    for (const Point& p : got)
        if (!want.count(p)) return "painted " + name(p) + ", which the rules do not allow";
    for (const Point& p : want)
        if (!got.count(p)) return "did not paint " + name(p);
    if (Point{c.x(), c.y()} != pen) return "the pen is at " + name({c.x(), c.y()}) + ", expected " + name(pen);
    return {};
}

// The line of the drawing rules from p0 by (dx, dy): along the main axis
// one pixel per step, the side step falling at the end of each run (after k
// steps floor(k * short / long) of them), stopped before the first point off
// the surface.
std::vector<Point> linePath(const canvas& c, Point p0, long long dx, long long dy) {
    const long long ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy, sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
    const bool xMain = ax >= ay;
    const long long lng = xMain ? ax : ay, shrt = xMain ? ay : ax;
    std::vector<Point> path = {p0};
    for (long long k = 1; k <= lng; ++k) {
        const long long side = static_cast<long long>((static_cast<__int128>(k) * shrt) / lng);
        const Point p =
            xMain ? Point{p0.first + sx * k, p0.second + sy * side} : Point{p0.first + sx * side, p0.second + sy * k};
        if (!on(c, p.first, p.second)) break;
        path.push_back(p);
    }
    return path;
}

std::set<Point> rect(const canvas& c, long long x0, long long y0, long long x1, long long y1) {
    std::set<Point> out;
    for (long long y = std::max(0LL, std::min(y0, y1)); y <= std::min<long long>(c.height() - 1, std::max(y0, y1)); ++y)
        for (long long x = std::max(0LL, std::min(x0, x1)); x <= std::min<long long>(c.width() - 1, std::max(x0, x1));
             ++x)
            out.insert({x, y});
    return out;
}

long long sgn(long long v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

enum class Cmd { line, box, line_to, move_to };
const char* cmdName(Cmd c) {
    return c == Cmd::line ? "line" : c == Cmd::box ? "box" : c == Cmd::line_to ? "line_to" : "move_to";
}

// Applies the command to c from the pen at p0 and checks what it painted and where the pen went.
std::string tryCommand(canvas& c, Cmd cmd, Point p0, int a, int b) {
    fill(c, backdrop);
    c << move_to(static_cast<unsigned>(p0.first), static_cast<unsigned>(p0.second))
      << color(ink >> 16, (ink >> 8) & 0xFF, ink & 0xFF);
    std::set<Point> want;
    Point pen = p0;
    if (cmd == Cmd::line || cmd == Cmd::line_to) {
        long long dx = a, dy = b;
        bool draws = true;
        if (cmd == Cmd::line) {
            draws = a != 0 || b != 0;
            dx -= sgn(dx), dy -= sgn(dy);
            c << line(a, b);
        } else {
            dx -= p0.first, dy -= p0.second;
            c << line_to(static_cast<unsigned>(a), static_cast<unsigned>(b));
        }
        if (draws) {
            const std::vector<Point> path = linePath(c, p0, dx, dy);
            want.insert(path.begin(), path.end());
            pen = path.back();
        }
    } else if (cmd == Cmd::box) {
        c << box(a, b);
        const Point far{p0.first + a - sgn(a), p0.second + b - sgn(b)};
        if ((a != 0 || b != 0) && on(c, far.first, far.second)) {
            want = rect(c, p0.first, p0.second, far.first, far.second);
            pen = far;
        }
    } else {
        c << move_to(static_cast<unsigned>(a), static_cast<unsigned>(b));
        if (on(c, a, b)) pen = {a, b};
    }
    const std::string bad = compare(c, painted(c), want, pen);
    if (bad.empty()) return {};
    std::ostringstream os;
    os << c.width() << " x " << c.height() << ", pen at " << name(p0) << ", " << cmdName(cmd) << "(" << a << ", " << b
       << "): " << bad;
    return os.str();
}

std::vector<int> extremes(const canvas& c) {
    const int w = c.width(), h = c.height();
    return {INT_MIN, -INT_MAX, -w - 1, -w, -h, -2, -1, 0, 1, 2, h - 1, h, w - 1, w, w + 1, INT_MAX};
}

std::vector<Point> corners(const canvas& c) {
    const long long w = c.width() - 1, h = c.height() - 1;
    return {{0, 0}, {w, 0}, {0, h}, {w, h}};
}

struct Sizes {
    std::vector<std::unique_ptr<canvas>> owned;
    Sizes() {
        for (auto [w, h] : {std::pair{1, 1}, {2, 3}, {17, 17}, {64, 40}, {13, 100}, {100, 13}})
            owned.push_back(std::make_unique<canvas>(w, h));
    }
};

// Collects what went wrong over many cases: the first few and the count.
class Findings {
public:
    explicit Findings(std::string what) : what(std::move(what)) {}
    void add(const std::string& bad) {
        if (bad.empty()) return;
        if (count++ < 12) first.push_back(bad);
    }
    std::string summary() const {
        if (count == 0) return {};
        std::ostringstream os;
        os << count << " " << what << " broke the rules; the first ones:\n";
        for (const std::string& s : first) os << "  " << s << "\n";
        return os.str();
    }

private:
    std::string what;
    std::size_t count = 0;
    std::vector<std::string> first;
};

class EdgeDrawing : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kit::open_window(); }
    // The window draws without a loaded font, whatever a test loaded.
    void TearDown() override { gout.load_font("", 10, false); }
};

// In a child process: an end point near INT_MIN must not make the
// sanitizers end every test.
TEST_F(EdgeDrawing, CommandsFromEachCornerWithLengthsToTheEndsOfInt) {
    EXPECT_EQ(inChild([] {
                  Findings found("commands");
                  Sizes sizes;
                  for (auto& c : sizes.owned)
                      for (Cmd cmd : {Cmd::line, Cmd::box, Cmd::line_to, Cmd::move_to})
                          for (const Point& p : corners(*c))
                              for (int a : extremes(*c))
                                  for (int b : extremes(*c)) found.add(tryCommand(*c, cmd, p, a, b));
                  return found.summary();
              }),
              "");
}

TEST_F(EdgeDrawing, CommandsFromEachCornerOfTheWindow) {
    EXPECT_EQ(inChild([] {
                  Findings found("commands");
                  const std::vector<int> values = {INT_MIN, -INT_MAX, -1, 0, 1, 600, INT_MAX};
                  for (Cmd cmd : {Cmd::line, Cmd::box, Cmd::line_to, Cmd::move_to})
                      for (const Point& p : corners(gout))
                          for (int a : values)
                              for (int b : values) found.add(tryCommand(gout, cmd, p, a, b));
                  return found.summary();
              }),
              "");
}

// move_to and line_to take end points, not lengths: one near INT_MIN lies
// far left of (or above) the pen, whatever the pen; each in a child of its
// own, so that a sanitizer's report names the command.
TEST_F(EdgeDrawing, EndPointsNearTheEndsOfInt) {
    for (Cmd cmd : {Cmd::move_to, Cmd::line_to})
        for (auto [a, b] : {std::pair{INT_MIN, 5}, {5, INT_MIN}, {-INT_MAX, 5}, {INT_MAX, 5}, {5, INT_MAX}}) {
            const std::string bad = inChild([cmd = cmd, a = a, b = b] {
                canvas c(17, 17);
                return tryCommand(c, cmd, {9, 9}, a, b);
            });
            EXPECT_EQ(bad, "") << cmdName(cmd) << "(" << a << ", " << b << ") from (9, 9)";
        }
}

// From points one pixel inside each side and from the middle, boxes whose
// far corner lies just on or just off each side, and lines that leave
// through each side and each corner at several slopes.
TEST_F(EdgeDrawing, BoxesAndLinesAcrossEachSide) {
    Findings found("boxes and lines");
    Sizes sizes;
    std::vector<canvas*> all = {&gout};
    for (auto& c : sizes.owned) all.push_back(c.get());
    for (canvas* c : all) {
        const long long w = c->width(), h = c->height();
        const std::vector<Point> starts = {{w / 2, h / 2}, {1, h / 2}, {w - 2, h / 2}, {w / 2, 1}, {w / 2, h - 2}};
        for (const Point& p : starts) {
            if (!on(*c, p.first, p.second)) continue;
            // box lengths that put the far corner at x = -1, 0, w - 1, w (and the same in y)
            for (long long fx : {-1LL, 0LL, w - 1, w})
                for (long long fy : {p.second, -1LL, 0LL, h - 1, h}) {
                    const long long dx = fx - p.first, dy = fy - p.second;
                    const int a = static_cast<int>(dx + sgn(dx) + (dx == 0 && dy == 0)),
                              b = static_cast<int>(dy + sgn(dy));
                    const std::string bad = tryCommand(*c, Cmd::box, p, a, b);
                    found.add(bad);
                }
            for (int a : {-3 * static_cast<int>(w), -static_cast<int>(w), -1, 0, 1, static_cast<int>(w),
                          3 * static_cast<int>(w)})
                for (int b : {-3 * static_cast<int>(h), -static_cast<int>(h) / 2, -1, 0, 1, static_cast<int>(h) / 2,
                              3 * static_cast<int>(h)}) {
                    std::string bad = tryCommand(*c, Cmd::line, p, a, b);
                    if (bad.empty())
                        bad = tryCommand(*c, Cmd::line_to, p, static_cast<int>(p.first) + a,
                                         static_cast<int>(p.second) + b);
                    found.add(bad);
                }
        }
    }
    EXPECT_EQ(found.summary(), "");
}

// Where the built-in font's rules put the ink of s drawn from the pen at p0,
// and where they leave the pen: nothing above row 13 or within 4 rows of the
// bottom; columns up to the last one, where the whole text stops; a line feed
// 17 rows down at x0, if that point is on the surface.
std::pair<std::set<Point>, Point> builtinText(const canvas& c, Point p0, const std::string& s) {
    const Glyphs& g = Glyphs::get();
    std::set<Point> out;
    const long long w = c.width(), h = c.height(), x0 = p0.first;
    Point pen = p0;
    if (pen.second <= 12 || pen.second + 4 >= h || s.empty()) return {out, pen};
    for (unsigned char ch : s) {
        if (ch == '\n') {
            if (!on(c, x0, pen.second + 17)) return {out, pen};
            pen = {x0, pen.second + 17};
            continue;
        }
        if (pen.second + 4 >= h) return {out, pen};
        for (int k = 0; k < 8; ++k) {
            for (int r = 0; r < 17; ++r)
                if (g.ink(ch, k, r)) out.insert({pen.first, pen.second - 13 + r});
            if (pen.first >= w - 1) return {out, pen};
            ++pen.first;
        }
    }
    return {out, pen};
}

TEST_F(EdgeDrawing, BuiltInTextAtEveryRowAndColumnWhereItStops) {
    Findings found("texts");
    Sizes sizes;
    sizes.owned.push_back(std::make_unique<canvas>(30, 40));
    std::vector<canvas*> all = {&gout};
    for (auto& c : sizes.owned) all.push_back(c.get());
    const std::string texts[] = {"AB\nCD", "W", "\n\nX", std::string("\xD5\xDB_g\n\x01\x7F\xFF", 9)};
    for (canvas* c : all) {
        const long long w = c->width(), h = c->height();
        for (long long y : {0LL, 11LL, 12LL, 13LL, 14LL, h - 22, h - 21, h - 6, h - 5, h - 4, h - 1})
            for (long long x : {0LL, 1LL, w - 17, w - 16, w - 9, w - 8, w - 7, w - 2, w - 1})
                for (const std::string& s : texts) {
                    if (!on(*c, x, y)) continue;
                    fill(*c, backdrop);
                    *c << move_to(static_cast<unsigned>(x), static_cast<unsigned>(y)) << color(192, 128, 64) << text(s);
                    const auto [want, pen] = builtinText(*c, {x, y}, s);
                    const std::string bad = compare(*c, painted(*c), want, pen);
                    if (!bad.empty())
                        found.add(std::to_string(w) + " x " + std::to_string(h) + ", text of " +
                                  std::to_string(s.size()) + " bytes from " + name({x, y}) + ": " + bad);
                }
    }
    EXPECT_EQ(found.summary(), "");
}

// With DejaVu Sans the text's top left corner is the pen; SDL cuts the image
// at the edges and the pen moves right by the text's width, off the surface
// too. Whatever is drawn from such a pen must still stay on the surface.
TEST_F(EdgeDrawing, TrueTypeTextAtTheEdgesAndDrawingFromAPenPastTheRightEdge) {
    Sizes sizes;
    std::vector<canvas*> all = {&gout};
    for (auto& c : sizes.owned) all.push_back(c.get());
    for (canvas* c : all) {
        ASSERT_TRUE(c->load_font(dejavu, 14, true)) << dejavu;
        const long long w = c->width(), h = c->height();
        const std::string s = "Ag\xC5\x91W";  // UTF-8: A, g, o with double acute, W
        const long long tw = c->twidth(s), th = c->cascent() + c->cdescent() + 1;
        for (long long y : {0LL, h / 2, h - 2, h - 1})
            for (long long x : {0LL, w / 2, w - 3, w - 1}) {
                if (!on(*c, x, y)) continue;
                fill(*c, backdrop);
                *c << move_to(static_cast<unsigned>(x), static_cast<unsigned>(y)) << color(192, 128, 64);
                std::vector<std::uint32_t> before = snapshot(*c);
                *c << text(s);
                for (const Point& p : changed(*c, before))
                    if (p.first < x || p.first >= x + tw || p.second < y || p.second >= y + th)
                        ADD_FAILURE() << w << " x " << h << ", text from " << name({x, y}) << " painted " << name(p);
                EXPECT_EQ(Point(c->x(), c->y()), Point(x + tw, y)) << w << " x " << h << " from " << name({x, y});
                if (c->x() < w) continue;

                // The pen lies right of the surface now: more text moves it on and shows nothing,
                const Point pen{c->x(), c->y()};
                before = snapshot(*c);
                *c << text("more");
                EXPECT_EQ(compare(*c, changed(*c, before), {}, {pen.first + c->twidth("more"), y}), "")
                    << w << " x " << h << " from " << name({x, y});
                // and so do dots, lines and boxes that stay off the surface, in either font.
                for (bool builtin : {false, true}) {
                    if (builtin) {
                        EXPECT_FALSE(c->load_font("/nonexistent/font.ttf", 14, true));
                    }
                    const Point p{c->x(), c->y()};
                    c->draw_dot();
                    *c << line(5, 0) << line(0, 3) << line(0, -3) << line(3, 3) << line(1, -1);
                    *c << box(4, 1) << box(1, 4) << box(2, -2) << text("built-in\nand more");
                    EXPECT_EQ(compare(*c, changed(*c, before), {},
                                      builtin ? p : Point{p.first + c->twidth("built-in\nand more"), y}),
                              "")
                        << w << " x " << h << " from " << name({x, y}) << (builtin ? ", built-in font" : ", DejaVu");
                }
                // A box that reaches back onto the surface fills the part on it.
                if (w >= 2) {
                    const long long back = c->x() - (w - 2);
                    const Point from{c->x(), c->y()};
                    *c << box(static_cast<int>(-back - 1), 1);
                    EXPECT_EQ(compare(*c, changed(*c, before), rect(*c, w - 2, y, from.first, y), {w - 2, y}), "")
                        << w << " x " << h << " from " << name({x, y});
                }
                ASSERT_TRUE(c->load_font(dejavu, 14, true));
            }
        c->load_font("", 10, false);
    }
}

// Expected target of c.blitfrom(src, x, y, w, h, tx, ty), point by point: the
// target pixel (px, py) takes the source pixel (x + px - tx, y + py - ty)
// when that lies in the source rectangle and on the source, unless the
// source is transparent and the pixel black. -1 as x or y is 0, as w or h
// the source's size.
std::vector<std::uint32_t> blitted(const canvas& target, const std::vector<std::uint32_t>& before, const canvas& src,
                                   const std::vector<std::uint32_t>& srcPx, bool transparent, long long x, long long y,
                                   long long w, long long h, long long tx, long long ty) {
    if (x == -1) x = 0;
    if (y == -1) y = 0;
    if (w == -1) w = src.width();
    if (h == -1) h = src.height();
    std::vector<std::uint32_t> out = before;
    for (long long py = 0; py < target.height(); ++py)
        for (long long px = 0; px < target.width(); ++px) {
            const long long dx = px - tx, dy = py - ty, sx = x + dx, sy = y + dy;
            if (dx < 0 || dy < 0 || dx >= w || dy >= h || !on(src, sx, sy)) continue;
            const std::uint32_t v = srcPx[static_cast<std::size_t>(sy * src.width() + sx)];
            if (transparent && v == black) continue;
            out[static_cast<std::size_t>(py * target.width() + px)] = v;
        }
    return out;
}

// A source with a different colour at every pixel, black at every fifth.
void paintSource(canvas& s) {
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            if ((x + y) % 5 == 0)
                s << move_to(x, y) << color(0, 0, 0);
            else
                s << move_to(x, y) << color(40 + x, 60 + y, 200);
            s << box(1, 1);
        }
}

// srcPx: the source's pixels, read once (reading a transparent source is slow:
// SDL unpacks and packs it again around every read).
std::string blitCase(canvas& target, canvas& src, const std::vector<std::uint32_t>& srcPx, bool transparent, int x,
                     int y, int w, int h, int tx, int ty) {
    fill(target, backdrop);
    const std::vector<std::uint32_t> before(static_cast<std::size_t>(target.width()) * target.height(), backdrop);
    const std::vector<std::uint32_t> want = blitted(target, before, src, srcPx, transparent, x, y, w, h, tx, ty);
    target.blitfrom(src, x, y, w, h, tx, ty);
    const std::vector<std::uint32_t> got = snapshot(target);
    std::ostringstream os;
    os << "blitfrom(" << src.width() << " x " << src.height() << (transparent ? " transparent" : "") << ", " << x
       << ", " << y << ", " << w << ", " << h << ", " << tx << ", " << ty << ") onto " << target.width() << " x "
       << target.height() << ": ";
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i]) {
            os << "at "
               << name({static_cast<long long>(i % target.width()), static_cast<long long>(i / target.width())})
               << " expected " << hex(want[i]) << ", got " << hex(got[i]);
            return os.str();
        }
    return {};
}

TEST_F(EdgeDrawing, BlitWithSourceRectanglesPartlyOrWhollyOutside) {
    Findings found("copies");
    canvas src(40, 30), tsrc(40, 30), tiny(1, 1);
    paintSource(src);
    paintSource(tsrc);
    tsrc.set_transparent(true);
    fill(tiny, 0x112233);
    const std::vector<std::uint32_t> srcPx = snapshot(src), tsrcPx = snapshot(tsrc), tinyPx = snapshot(tiny);
    const std::pair<canvas*, const std::vector<std::uint32_t>*> sources[] = {
        {&src, &srcPx}, {&tsrc, &tsrcPx}, {&tiny, &tinyPx}};
    Sizes targets;
    std::mt19937 rng(99);
    for (auto& t : targets.owned)
        for (auto [s, px] : sources) {
            const int sw = s->width(), sh = s->height(), tw = t->width(), th = t->height();
            const std::vector<int> xs = {-1, INT_MIN, -sw, -5, 0, 3, sw - 1, sw, INT_MAX};
            const std::vector<int> ws = {-1, INT_MIN, -3, 0, 1, 7, sw, sw + 10, INT_MAX};
            const std::vector<int> txs = {INT_MIN, -tw - 1, -10, -1, 0, 5, tw - 3, tw, INT_MAX};
            const std::vector<int> tys = {INT_MIN, -th - 1, -10, -1, 0, 5, th - 3, th, INT_MAX};
            for (int i = 0; i < 600; ++i) {
                const int x = xs[rng() % xs.size()], y = xs[rng() % xs.size()], w = ws[rng() % ws.size()],
                          h = ws[rng() % ws.size()], tx = txs[rng() % txs.size()], ty = tys[rng() % tys.size()];
                found.add(blitCase(*t, *s, *px, s == &tsrc, x, y, w, h, tx, ty));
            }
            // partly off each side of the source, and wholly off it
            for (auto [x, y] : {std::pair{-10, 0}, {sw - 10, 0}, {0, -10}, {0, sh - 10}, {-100, -100}, {sw, sh}})
                found.add(blitCase(*t, *s, *px, s == &tsrc, x, y, 20, 20, 2, 2));
        }
    for (auto [s, px] : sources)
        for (auto [tx, ty] : {std::pair{-20, -20}, {590, 590}, {580, -5}, {0, 0}, {INT_MIN, INT_MAX}})
            found.add(blitCase(gout, *s, *px, s == &tsrc, -1, -1, -1, -1, tx, ty));
    EXPECT_EQ(found.summary(), "");
    // Copying changes nothing on the source.
    EXPECT_EQ(snapshot(src), srcPx);
    EXPECT_EQ(snapshot(tsrc), tsrcPx);
}

// A transparent source is kept by SDL in a run-length form after a copy;
// what is drawn on it afterwards must land on its own pixels and show in
// the next copy.
TEST_F(EdgeDrawing, DrawingOnATransparentSourceAfterACopy) {
    canvas src(40, 30), target(64, 40);
    fill(src, black);
    src << move_to(5, 5) << color(200, 10, 10) << box(10, 10);
    src.set_transparent(true);
    fill(target, backdrop);
    target.blitfrom(src, -1, -1, -1, -1, 0, 0);
    src << move_to(20, 20) << color(10, 200, 10) << box(6, 6) << move_to(30, 20) << line(5, 5) << move_to(2, 28)
        << text("x");
    src << move_to(39, 29);
    src.draw_dot();
    EXPECT_EQ(at(src, 22, 22), 0x0AC80Au);
    EXPECT_EQ(at(src, 39, 29), 0x0AC80Au);
    const std::vector<std::uint32_t> srcPx = snapshot(src);
    fill(target, backdrop);
    const std::vector<std::uint32_t> before = snapshot(target);
    target.blitfrom(src, -1, -1, -1, -1, 3, 3);
    EXPECT_EQ(snapshot(target), blitted(target, before, src, srcPx, true, -1, -1, -1, -1, 3, 3));
}

// A canvas copied onto itself, overlapping or not, opaque or transparent,
// each in a child process, since a crash here would end every test.
TEST_F(EdgeDrawing, BlitOfACanvasOntoItself) {
    for (bool transparent : {false, true})
        for (auto [tx, ty] : {std::pair{0, 0}, {5, 3}, {-5, -3}, {30, 20}, {-39, 0}, {INT_MIN, INT_MIN}}) {
            const std::string bad = inChild([transparent = transparent, tx = tx, ty = ty]() -> std::string {
                canvas c(40, 30);
                paintSource(c);
                c.set_transparent(transparent);
                const std::vector<std::uint32_t> px = snapshot(c);
                c.blitfrom(c, -1, -1, -1, -1, tx, ty);
                return snapshot(c) == blitted(c, px, c, px, transparent, -1, -1, -1, -1, tx, ty) ? "" : "wrong pixels";
            });
            EXPECT_EQ(bad, "") << (transparent ? "transparent" : "opaque") << " canvas copied onto itself at (" << tx
                               << ", " << ty << ")";
        }
}

// Canvases without pixels, or whose size SDL refuses: every command does nothing.
TEST_F(EdgeDrawing, CanvasesWithoutPixels) {
    for (auto [w, h] : {std::pair{0, 0}, {0, 7}, {7, 0}, {-1, -1}, {-1, 5}, {16384, 1}, {1, 32768}, {1, 65536}}) {
        canvas c(w, h), src(4, 4);
        c << move_to(0, 0) << color(255, 255, 255) << box(3, 3) << line(5, 5) << line_to(1, 1) << text("abc")
          << text("a\nb") << box(INT_MIN, INT_MAX) << line(INT_MAX, INT_MIN);
        c.draw_dot();
        c.blitfrom(src, -1, -1, -1, -1, 0, 0);
        src.blitfrom(c, -1, -1, -1, -1, 0, 0);
        EXPECT_EQ(c.pixel(0, 0), 0u) << w << " x " << h;
        EXPECT_EQ(at(src, 0, 0), black) << w << " x " << h;
    }
}

// Rectangle positions are signed 16-bit in SDL: a canvas is at most 32767
// rows tall, so that box and blitfrom reach every row of it; a taller one
// has no surface at all rather than rows nothing can fill.
TEST_F(EdgeDrawing, BoxAndBlitReachEveryRowOfATallCanvas) {
    EXPECT_EQ(canvas(4, 32768).height(), 0);
    EXPECT_EQ(canvas(4, 65535).height(), 0);
    canvas tall(4, 32767), src(4, 20);
    ASSERT_EQ(tall.height(), 32767);
    fill(tall, black);
    fill(src, 0x00FF00);
    for (int y0 : {100, 16000, 32700, 32757}) {
        tall << move_to(0, static_cast<unsigned>(y0)) << color(255, 0, 0) << box(4, 10);
        EXPECT_EQ(at(tall, 1, y0), 0xFF0000u) << "box from row " << y0;
        EXPECT_EQ(at(tall, 1, y0 + 9), 0xFF0000u) << "box from row " << y0;
        tall.blitfrom(src, 0, 0, 4, 20, 0, y0 - 30);
        EXPECT_EQ(at(tall, 2, y0 - 30), 0x00FF00u) << "copy to row " << y0 - 30;
        EXPECT_EQ(at(tall, 2, y0 - 11), 0x00FF00u) << "copy to row " << y0 - 30;
    }
    int painted = 0;
    for (int y = 0; y < 32767; ++y) painted += at(tall, 0, y) != black;
    EXPECT_EQ(painted, 4 * 10 + 4 * 20);
}

}  // namespace
