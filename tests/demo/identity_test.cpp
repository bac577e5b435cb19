// The window's frames against drawing at once: the same scripted session of
// the demo form, run once with recording switched off and once with it on,
// must leave the same pixels in the window's canvas, the same pixels in the
// window itself and the same pen after every step. The 16-bit run shows the
// frames through a converted canvas of their own, where only what is
// uploaded reaches the window, so a missed rectangle shows there.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "demo_form.hpp"
#include "frame.hpp"
#include "graphics.hpp"
#include "support.hpp"
#include "widget.hpp"

using namespace genv;

namespace {

const std::string sans = std::string(DEJAVU_DIR) + "/DejaVuSans.ttf";
const std::string mono = std::string(DEJAVU_DIR) + "/DejaVuSansMono.ttf";

// A widget of the program's own, driven by the timer: a box whose colour
// steps with every tick, a diagonal, a dot that walks, and a caption in a
// TrueType font, drawn on a canvas of its own and copied onto the window.
// The key 't' makes the copy leave the caption's black out, or not.
class Ticker : public Widget {
public:
    Ticker(int x, int y, int sx, int sy) : Widget(x, y, sx, sy), caption(sx - 8, 24) {
        caption.load_font(sans, 14, true);
        paint();
    }
    void draw() const override {
        gout << move_to(_x, _y) << color(37 * ticks % 256, 90, 200) << box(_size_x, _size_y);
        gout << move_to(_x + 2, _y + 2) << color(255, 255, 0) << line_to(_x + _size_x - 3, _y + _size_y - 3);
        gout << move_to(_x + 5 + ticks % 20, _y + _size_y - 4) << [](canvas& c) { c.draw_dot(); };
        gout.blitfrom(caption, -1, -1, -1, -1, _x + 4, _y + 4);
    }
    void handle(event ev) override {
        if (ev.type == ev_timer) {
            ++ticks;
            paint();
        }
        if (ev.type == ev_key && ev.keycode == 't') {
            keyed = !keyed;
            caption.set_transparent(keyed);
        }
    }

private:
    void paint() {
        caption << move_to(0, 0) << color(0, 0, 0) << box(caption.width(), caption.height());
        caption << move_to(2, 2) << color(255, 200 - 10 * (ticks % 10), 60) << text("tick " + std::to_string(ticks));
    }
    int ticks = 0;
    bool keyed = false;
    canvas caption;
};

struct point {
    int x, y;
};

event mouse(point p, int button) { return {0, p.x, p.y, button, 0, ev_mouse}; }
event key(int code) { return {code, 0, 0, 0, 0, ev_key}; }
event tick(int t) { return {0, 0, 0, 0, t, ev_timer}; }

// Where the form's widgets are (the form's own layout), and the ticker.
const point empty_spot{590, 590}, text_box{60, 65}, add_button{180, 65}, del_button{250, 65}, spin1_up{73, 97},
    spin1_down{73, 113}, spin2_up{73, 137}, spin2_down{73, 153}, days{400, 115}, names{400, 300}, ticker_spot{100, 470};

// One step of the session: something done to the window first, if any,
// then one pass of the loop with the event.
struct step {
    std::string what;
    event ev;
    std::function<void()> before;
};

void add(std::vector<step>& s, const std::string& what, event ev, std::function<void()> before = nullptr) {
    s.push_back({what, ev, std::move(before)});
}

void click(std::vector<step>& s, const std::string& what, point p, int button = btn_left) {
    add(s, what + ": motion", mouse(p, 0));
    add(s, what + ": press", mouse(p, button));
    add(s, what + ": release", mouse(p, -button));
}

void type(std::vector<step>& s, int code) {
    add(s, "key " + std::to_string(code), key(code));
    add(s, "key " + std::to_string(code) + " released", key(-code));
}

std::vector<step> session() {
    std::vector<step> s;
    add(s, "first motion, over nothing", mouse(empty_spot, 0));
    add(s, "motion over nothing again", mouse({589, 590}, 0));
    click(s, "into the text box", text_box);
    for (const int c :
         {int{'s'}, int{'z'}, 0xF5, int{'l'}, 0xF5, int{'x'}, int{key_backspace}, int{'W'}, int{'e'}, int{'d'}})
        type(s, c);
    click(s, "Hozzaad", add_button);
    click(s, "Hozzaad again", add_button);
    for (int i = 0; i < 3; ++i) click(s, "wheel down on the days", days, btn_wheeldown);
    click(s, "wheel up on the days", days, btn_wheelup);
    click(s, "a row of the days", days);
    for (const int c : {int{key_down}, int{key_down}, int{key_pgdn}, int{key_up}}) type(s, c);
    click(s, "Torol", del_button);
    click(s, "Torol again", del_button);
    for (int i = 0; i < 24; ++i) click(s, "wheel down to the end of the days", days, btn_wheeldown);
    click(s, "a row of the scrolled days", {400, 190});
    click(s, "Torol at the end", del_button);
    // spinner 1 up to its bound 100 and past it, then down past 5
    add(s, "onto spinner 1", mouse({40, 100}, 0));
    for (int i = 0; i < 10; ++i) type(s, key_pgup);
    for (int i = 0; i < 7; ++i) type(s, key_up);
    click(s, "spinner 1 up at its bound", spin1_up);
    for (int i = 0; i < 11; ++i) type(s, key_pgdn);
    for (int i = 0; i < 6; ++i) click(s, "spinner 1 down", spin1_down);
    // spinner 2 by its buttons past -20, then past 50
    for (int i = 0; i < 3; ++i) click(s, "spinner 2 down at its bound", spin2_down);
    add(s, "onto spinner 2", mouse({40, 140}, 0));
    for (int i = 0; i < 8; ++i) type(s, key_pgup);
    for (int i = 0; i < 4; ++i) click(s, "spinner 2 up", spin2_up);
    // the names: clicks and the wheel past the end
    for (const int row : {0, 2, 4}) click(s, "a row of the names", {names.x, 265 + 30 * row});
    for (int i = 0; i < 6; ++i) click(s, "wheel down on the names", names, btn_wheeldown);
    type(s, key_up);
    // the ticker: timer events, its copy with and without black
    add(s, "onto the ticker", mouse(ticker_spot, 0));
    for (int t = 1; t <= 6; ++t) add(s, "tick", tick(100 * t));
    type(s, 't');
    for (int t = 7; t <= 9; ++t) add(s, "tick with black left out", tick(100 * t));
    type(s, 't');
    add(s, "tick with black copied again", tick(1000));
    // the window's own font: solid, then blended, then the built-in one again
    add(s, "solid TrueType on the window", mouse({101, 470}, 0), [] { gout.load_font(sans, 13, false); });
    add(s, "solid TrueType, unchanged", mouse({102, 470}, 0));
    add(s, "solid TrueType, a tick", tick(1100));
    add(s, "blended TrueType on the window", mouse({103, 470}, 0), [] { gout.load_font(mono, 12, true); });
    add(s, "blended TrueType, unchanged", mouse({104, 470}, 0));
    add(s, "blended TrueType, a tick", tick(1200));
    add(s, "the built-in font again", mouse({105, 470}, 0), [] { gout.load_font("/no/such/font.ttf", 12, false); });
    // drawing of the program's own between passes, read back before the frame ends
    add(s, "a box read back before the frame", mouse(empty_spot, 0), [] {
        gout << move_to(520, 440) << color(0, 200, 100) << box(60, 40);
        if (gout.pixel(530, 450) == 0xFFFFFFFFu) std::printf("never\n");
        gout << move_to(525, 445) << color(200, 0, 100) << box(10, 10) << line_to(580, 479);
    });
    add(s, "the window copied onto itself", mouse({588, 590}, 0),
        [] { gout.blitfrom(gout, 300, 10, 120, 70, 440, 500); });
    add(s, "the window copied onto itself, black left out", mouse({587, 590}, 0), [] {
        gout.set_transparent(true);
        gout.blitfrom(gout, 20, 50, 120, 30, 300, 420);
        gout.set_transparent(false);
    });
    add(s, "a refresh with nothing drawn", mouse({586, 590}, 0), [] { gout << refresh; });
    add(s, "text past the right edge", mouse({585, 590}, 0),
        [] { gout << move_to(560, 560) << color(255, 255, 255) << text("past the edge"); });
    add(s, "the window opened again", mouse(empty_spot, 0), [] { gout.open(600, 600, false); });
    add(s, "after opening again", key('q'));
    return s;
}

// The pixels of one step after another, kept as the words that changed.
class film {
public:
    void add(const std::vector<std::uint32_t>& frame) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> d;
        if (now_.size() != frame.size()) now_.assign(frame.size(), 0), d.push_back({~0u, 0});
        for (std::uint32_t i = 0; i < frame.size(); ++i)
            if (frame[i] != now_[i]) d.push_back({i, now_[i] = frame[i]});
        steps_.push_back(std::move(d));
    }
    // Plays step k back; steps are read in order from 0.
    const std::vector<std::uint32_t>& play(std::size_t k) {
        for (const auto& [i, v] : steps_[k]) {
            if (i == ~0u) {
                played_.assign(now_.size(), 0);
                continue;
            }
            played_[i] = v;
        }
        return played_;
    }

private:
    std::vector<std::uint32_t> now_, played_;
    std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> steps_;
};

// A copy of the window's canvas, read row by row: the copy takes the
// window's pixels the way every reading of the window does.
struct snapshot : canvas {
    explicit snapshot(const canvas& c) : canvas(c) {}
    std::vector<std::uint32_t> words() const {
        std::vector<std::uint32_t> out;
        if (!surface) return out;
        for (int y = 0; y < surface->h; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                                     static_cast<long>(y) * surface->pitch);
            out.insert(out.end(), row, row + surface->w);
        }
        return out;
    }
};

std::vector<std::uint32_t> canvas_words() { return snapshot(gout).words(); }

// Like the program, the tests never delete their widgets; they stay reachable to the end.
std::vector<Widget*>& new_form() {
    static auto* forms = new std::vector<std::vector<Widget*>*>;
    forms->push_back(new std::vector<Widget*>);
    return *forms->back();
}

// The window's own pixels as they are, in its own layout.
std::vector<std::uint32_t> window_words() { return support::surface_words(SDL_GetVideoSurface()); }

struct record {
    film canvas, window;
    std::vector<std::pair<int, int>> pens;
    genv::groutput::frame_stats stats;
};

// The session on a fresh window and a fresh form.
record play(int bpp, bool recording) {
    record out;
    const auto before = gout.stats();
    detail::window_bpp = bpp;
    EXPECT_TRUE(gout.open(600, 600, false));
    EXPECT_EQ(SDL_GetVideoSurface()->format->BitsPerPixel, bpp) << "the dummy driver gives the depth asked for";
    gout.set_recording(recording);
    EXPECT_EQ(gout.recording(), recording);
    gout.load_font("/no/such/font.ttf", 12, false);
    gout << move_to(0, 0) << color(0, 0, 0) << box(600, 600) << refresh;

    std::cout.setstate(std::ios::failbit);
    auto& w = new_form();
    NumericUpDown *num1, *num2;
    ListBox *list1, *list2;
    buildForm(w, num1, num2, list1, list2);
    w.push_back(new Ticker(20, 440, 200, 60));
    int focus = -1;
    for (const step& s : session()) {
        if (s.before) s.before();
        loopPass(s.ev, w, focus, num1, num2, list1, list2);
        out.canvas.add(canvas_words());
        out.window.add(window_words());
        out.pens.push_back({gout.x(), gout.y()});
    }
    std::cout.clear();
    detail::window_bpp = 32;
    out.stats = gout.stats();
    out.stats.frames -= before.frames;
    out.stats.unchanged -= before.unchanged;
    out.stats.uploaded -= before.uploaded;
    return out;
}

class Identity : public ::testing::TestWithParam<int> {};

TEST_P(Identity, RecordedFramesLeaveTheWindowAsDrawingAtOnceDoes) {
    const int bpp = GetParam();
    record at_once = play(bpp, false);
    record recorded = play(bpp, true);
    const std::vector<step> steps = session();
    int failures = 0;
    for (std::size_t k = 0; k < steps.size() && failures < 5; ++k) {
        const std::string canvas = support::first_difference(at_once.canvas.play(k), recorded.canvas.play(k), 600,
                                                             "drawn at once", "recorded");
        const std::string window = support::first_difference(at_once.window.play(k), recorded.window.play(k), 600,
                                                             "drawn at once", "recorded");
        if (!canvas.empty() || !window.empty() || at_once.pens[k] != recorded.pens[k]) ++failures;
        EXPECT_EQ(canvas, "") << "step " << k << ", " << steps[k].what << ": the canvas";
        EXPECT_EQ(window, "") << "step " << k << ", " << steps[k].what << ": the window";
        EXPECT_EQ(at_once.pens[k], recorded.pens[k]) << "step " << k << ", " << steps[k].what << ": the pen";
    }
    // The recorded run did the work the design promises: most of the passes
    // change nothing on the screen, and the rest upload a fraction of it.
    EXPECT_EQ(at_once.stats.unchanged, 0u);
    EXPECT_GT(recorded.stats.unchanged, recorded.stats.frames / 5) << "frames equal to the one before";
    EXPECT_LT(recorded.stats.uploaded * 4, at_once.stats.uploaded) << "pixels uploaded";
    gout.set_recording(true);
}

INSTANTIATE_TEST_SUITE_P(Depths, Identity, ::testing::Values(32, 16),
                         [](const ::testing::TestParamInfo<int>& i) { return std::to_string(i.param) + "bit"; });

// What each kind of pass uploads, on the form already shown.
TEST(Uploads, OnlyWhatChanged) {
    ASSERT_TRUE(gout.open(600, 600, false));
    gout.set_recording(true);
    std::cout.setstate(std::ios::failbit);
    auto& w = new_form();
    NumericUpDown *num1, *num2;
    ListBox *list1, *list2;
    buildForm(w, num1, num2, list1, list2);
    int focus = -1;
    const auto pass = [&](const event& ev) { loopPass(ev, w, focus, num1, num2, list1, list2); };
    pass(mouse(empty_spot, 0));
    pass(mouse(text_box, 0));
    pass(mouse(text_box, btn_left));
    struct row {
        const char* what;
        event ev;
        long long most;  // pixels uploaded at most; 0: no frame at all
    } rows[] = {
        {"motion over empty space", mouse(empty_spot, 0), 0},
        {"motion over the empty space between widgets", mouse({250, 300}, 0), 0},
        {"motion back over the text box", mouse(text_box, 0), 0},
        {"a typed letter", key('a'), 120 * 30},
        {"its release", key(-'a'), 0},
        {"a click on a row of the days", mouse(days, btn_left), 200 * 210},
        {"a timer event", tick(5), 0},
    };
    for (const row& r : rows) {
        if (r.ev.type == ev_mouse && r.ev.button == btn_left) pass(mouse({r.ev.pos_x, r.ev.pos_y}, 0));
        const auto before = gout.stats();
        pass(r.ev);
        const auto& after = gout.stats();
        if (r.most == 0) {
            // no look changed: the pass shows no frame, not even an unchanged one
            EXPECT_EQ(after.frames, before.frames) << r.what;
            EXPECT_EQ(after.uploads, before.uploads) << r.what << ": SDL_UpdateRects or SDL_Flip called";
            EXPECT_EQ(after.uploaded, before.uploaded) << r.what;
        } else {
            EXPECT_EQ(after.frames, before.frames + 1) << r.what;
            EXPECT_EQ(after.uploads, before.uploads + 1) << r.what;
            EXPECT_GT(after.uploaded, before.uploaded) << r.what;
            EXPECT_LE(after.uploaded - before.uploaded, static_cast<unsigned long long>(r.most)) << r.what;
        }
    }
    std::cout.clear();
}

}  // namespace
