// Kept drawings against drawing everything: windows of 10, 100 and 1,000
// widgets built from a seeded generator, a dialog form drawn over them now
// and then, random events passed through the forms and random calls of the
// widgets' own operations between passes. The same seed runs twice from a
// fresh window, once with every widget drawn in every pass (setDrawAlways)
// and once keeping the drawings whose look key stayed, and after every pass
// both must leave the same pixels in the window's canvas, in the window
// itself and the same pen. The 16-bit window shows the frames through a
// canvas of its own, so a rectangle the frame forgot to upload shows there.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "button.hpp"
#include "checkbox.hpp"
#include "form.hpp"
#include "frame.hpp"
#include "graphics.hpp"
#include "label.hpp"
#include "listbox.hpp"
#include "numericupdown.hpp"
#include "support.hpp"
#include "textbox.hpp"
#include "textfield.hpp"
#include "widget.hpp"

using namespace genv;

namespace {

constexpr int side = 600;  // the window is side x side

// ---- The widgets of the program's own ---------------------------------------

// What the program keeps outside its widgets, changed between passes.
int outside = 0;

// A program's own widget that does not track its look: a gauge whose bar and
// colour come from `outside`, so a kept drawing of it would show stale.
class Gauge : public Widget {
public:
    using Widget::Widget;
    void draw() const override {
        gout << move_to(_x, _y) << color(40, 40 + outside % 200, 90) << box(_size_x, _size_y);
        const int bar = _size_x > 4 ? outside % (_size_x - 4) : 0;
        if (_size_y > 4 && bar > 0) gout << move_to(_x + 2, _y + 2) << color(250, 200, 0) << box(bar, _size_y - 4);
        gout << move_to(_x + 2, _y + 20) << color(255, 255, 255) << text(std::to_string(outside));
    }
};

// A program's own widget that says it tracks its look: a swatch whose tint
// its own setter and the wheel change, each with lookChanged.
class Swatch : public Widget {
public:
    Swatch(int x, int y, int sx, int sy) : Widget(x, y, sx, sy) { setTracksLook(true); }
    void draw() const override {
        gout << move_to(_x, _y) << color(tint, 255 - tint, 128) << box(_size_x, _size_y);
        gout << move_to(_x + 3, _y + 3) << color(0, tint / 2, 0) << line_to(_x + _size_x - 4, _y + _size_y - 4);
    }
    void handle(event ev) override {
        if (ev.type == ev_mouse && (ev.button == btn_wheelup || ev.button == btn_wheeldown)) setTint(tint + 37);
    }
    void setTint(int t) {
        tint = t & 0xFF;
        lookChanged();
    }

private:
    int tint = 0;
};

// A subclass of a built-in widget that draws more than its base: a check
// box with a stripe that follows `outside`. It does not say it tracks its look.
class Badge : public CheckBox {
public:
    using CheckBox::CheckBox;
    void draw() const override {
        CheckBox::draw();
        if (_size_x > 6 && _size_y > 6)
            gout << move_to(_x + 3, _y + _size_y - 4) << color(0, 160, outside * 13 % 256) << box(_size_x - 6, 1);
    }
};

// A subclass that does say it tracks its look, and counts its drawings: the
// run that keeps drawings must draw it far less often than the one that
// draws everything, or nothing was kept.
class CountedButton : public Button {
public:
    CountedButton(int x, int y, int sx, int sy, std::string caption, long& draws)
        : Button(x, y, sx, sy, std::move(caption), nullptr), draws_(draws) {
        setTracksLook(true);
    }
    void draw() const override {
        ++draws_;
        Button::draw();
    }

private:
    long& draws_;
};

// ---- The seeded generator ---------------------------------------------------
//
// A seed must give the same scenario whatever compiler builds the test, and
// a compiler evaluates a call's arguments in an order of its own: so no call
// takes two draws as arguments. Each draw is a statement of its own, the
// last argument's first.

class dice {
public:
    explicit dice(unsigned seed) : g(seed) {}
    int below(int n) { return n <= 1 ? 0 : static_cast<int>(g() % static_cast<unsigned>(n)); }
    int in(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T>
    const T& of(const std::vector<T>& v) {
        return v[static_cast<std::size_t>(below(static_cast<int>(v.size())))];
    }
    // A colour's three components, blue drawn first.
    struct rgb {
        int r, g, b;
    };
    rgb colour() {
        const int b = below(256);
        const int g = below(256);
        const int r = below(256);
        return {r, g, b};
    }

private:
    std::mt19937 g;
};

std::string words(dice& d, int most) {
    static const std::vector<std::string> pool = {
        "alma",       "Kedd", "szerda",    "x",        "",  "hosszu hosszu szoveg ide",
        "\xF5r\xFCl", "12",   "tab\there", "sor\nsor", "W", "_id"};
    std::string s = d.of(pool);
    for (int n = d.below(most); n > 0; --n) s += " " + d.of(pool);
    return s;
}

std::vector<std::string> items(dice& d, int most) {
    std::vector<std::string> v(static_cast<std::size_t>(d.below(most + 1)));
    for (auto& s : v) s = words(d, 2);
    return v;
}

// ---- The window's widgets ---------------------------------------------------

enum kind { label, button, checkbox, textbox, numeric, listbox, textfield, gauge, swatch, badge, counted, kinds };
const char* const kindNames[] = {"label", "button", "check box", "text box", "numeric", "list box",
                                 "field", "gauge",  "swatch",    "badge",    "counted"};

// A text field narrower than its five pixels of margin throws from draw
// (its scroll position goes one past the caret), whatever the form does:
// the fields here stay at least this wide.
constexpr int narrowestField = 5;

struct entry {
    Widget* w;
    kind k;
    Form* form;
    bool in;  // in its form; a removed one may come back at the end
};

// A run's forms and widgets. The widgets outlive the forms, which only
// refer to them.
struct world {
    std::vector<std::unique_ptr<Widget>> owned;
    std::vector<entry> all;
    long countedDraws = 0;
    Form mainForm, dialog;
    bool mainBackground = false, dialogBackground = false;
    bool mainMarker = false;

    Widget& make(kind k, int x, int y, int sx, int sy, dice& d) {
        std::unique_ptr<Widget> w;
        switch (k) {
            case label:
                w = std::make_unique<Label>(x, y, sx, sy, words(d, 3));
                break;
            case button:
                w = std::make_unique<Button>(x, y, sx, sy, words(d, 1), [] { ++outside; });
                break;
            case checkbox:
                w = std::make_unique<CheckBox>(x, y, sx, sy);
                break;
            case textbox:
                w = std::make_unique<TextBox>(x, y, sx, sy, words(d, 1));
                break;
            case numeric: {
                const int most = d.in(-5, 60);
                const int least = d.in(-30, 10);
                w = std::make_unique<NumericUpDown>(x, y, sx, sy, least, most);
                break;
            }
            case listbox: {
                const auto rows = static_cast<unsigned>(d.in(0, 6));
                std::vector<std::string> content = items(d, 12);
                w = std::make_unique<ListBox>(x, y, sx, sy, std::move(content), rows, ListBox::quiet);
                break;
            }
            case textfield:
                w = std::make_unique<TextField>(x, y, sx, sy, words(d, 4));
                break;
            case gauge:
                w = std::make_unique<Gauge>(x, y, sx, sy);
                break;
            case swatch:
                w = std::make_unique<Swatch>(x, y, sx, sy);
                break;
            case badge:
                w = std::make_unique<Badge>(x, y, sx, sy);
                break;
            case counted:
                w = std::make_unique<CountedButton>(x, y, sx, sy, words(d, 1), countedDraws);
                break;
            case kinds:
                break;
        }
        owned.push_back(std::move(w));
        return *owned.back();
    }

    // n widgets in the area from (x0, y0) of the given size: first one of
    // each kind in `first`, then any built-in kind and now and then any kind
    // at all; many of them over each other, some hidden, some disabled. The
    // counted button, first, starts shown and enabled.
    void fill(Form& form, int n, int x0, int y0, int area, const std::vector<kind>& first, dice& d) {
        const std::vector<kind> builtIn = {label, button, checkbox, textbox, numeric, listbox, textfield};
        for (int i = 0; i < n; ++i) {
            kind k = i < static_cast<int>(first.size()) ? first[static_cast<std::size_t>(i)] : d.of(builtIn);
            if (i >= static_cast<int>(first.size()) && d.chance(10)) k = static_cast<kind>(d.below(kinds));
            // Mostly the sizes the kinds are made for, a few odd ones, and
            // some reaching past the window's right and bottom edges; the
            // corner stays on the window (see PenLeftByTheWidgetBefore).
            int sx = d.in(20, 220), sy = k == listbox ? d.in(30, 200) : d.in(24, 44);
            if (d.chance(5)) sx = d.in(-3, 6), sy = d.in(-3, 6);
            int x = x0 + d.in(0, area - 20), y = y0 + d.in(0, area - 20);
            if (d.chance(4)) x = d.in(0, 20), y = d.in(side - 40, side - 1);
            if (k == textfield) sx = std::max(sx, narrowestField);
            Widget& w = make(k, x, y, sx, sy, d);
            if (i > 0 && d.chance(10)) w.setVisible(false);
            if (i > 0 && d.chance(10)) w.setEnabled(false);
            form.add(w);
            all.push_back({&w, k, &form, true});
        }
    }

    void options(Form& form, dice& d) {
        form.setTabFocus(true);
        form.setMouseCapture(d.chance(40));
        form.setFocusOnClick(d.chance(30));
        form.setFocusActivation(d.chance(40));
        form.setTimerToAll(d.chance(40));
    }
};

// The options of a run, from its place in the table so that every
// combination comes up among the seeds of one size.
struct setup {
    unsigned seed;
    int widgets;
    int passes;
    bool background;
    bool marker;
};

void build(world& wd, const setup& s, dice& d) {
    wd.fill(wd.mainForm, s.widgets, 0, 0, side,
            {counted, gauge, badge, label, button, checkbox, textbox, numeric, listbox, textfield, swatch}, d);
    wd.fill(wd.dialog, std::max(5, s.widgets / 10), 150, 150, 300, {counted, swatch, textfield, listbox, numeric}, d);
    wd.options(wd.mainForm, d);
    wd.options(wd.dialog, d);
    wd.mainBackground = s.background;
    if (s.background) {
        const dice::rgb c = d.colour();
        wd.mainForm.setBackground(c.r, c.g, c.b);
    }
    wd.dialogBackground = d.chance(30);
    if (wd.dialogBackground) wd.dialog.setBackground(20, 20, 60);
    wd.mainMarker = s.marker;
    wd.mainForm.setFocusMarker(s.marker);
    wd.dialog.setFocusMarker(d.chance(50));
}

// ---- What happens between passes --------------------------------------------

std::string change(world& wd, dice& d) {
    entry& e = wd.all[static_cast<std::size_t>(d.below(static_cast<int>(wd.all.size())))];
    Widget& w = *e.w;
    std::string what = std::string(kindNames[e.k]) + " at (" + std::to_string(w.x()) + ", " + std::to_string(w.y()) +
                       ") " + std::to_string(w.width()) + "x" + std::to_string(w.height()) + ": ";
    // the operations every widget has, and the form's
    if (d.chance(30)) {
        switch (d.below(7)) {
            case 0: {
                const int x = d.in(0, side - 1), y = d.in(0, side - 1);
                w.move(x, y);
                return what + "move to (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
            case 1: {
                const int sx = std::max(d.in(0, 240), e.k == textfield ? narrowestField : 0), sy = d.in(0, 200);
                w.resize(sx, sy);
                return what + "resize to " + std::to_string(sx) + "x" + std::to_string(sy);
            }
            case 2:
                w.setEnabled(!w.enabled());
                return what + (w.enabled() ? "enabled" : "disabled");
            case 3:
                w.setVisible(!w.visible());
                return what + (w.visible() ? "shown" : "hidden");
            case 4:
                e.form->setFocus(w);
                return what + "setFocus";
            case 5:
                if (!e.in) break;
                e.form->remove(w);
                e.in = false;
                return what + "removed";
            default:
                if (e.in) break;
                e.form->add(w);
                e.in = true;
                return what + "added again, last";
        }
        return what + "nothing";
    }
    // the kind's own operations
    switch (e.k) {
        case label: {
            auto& l = static_cast<Label&>(w);
            switch (d.below(3)) {
                case 0:
                    l.setText(words(d, 3));
                    return what + "setText \"" + l.getText() + "\"";
                case 1: {
                    const dice::rgb c = d.colour();
                    l.setColor(c.r, c.g, c.b);
                    return what + "setColor";
                }
                default: {
                    const dice::rgb c = d.colour();
                    l.setBackground(c.r, c.g, c.b);
                    return what + "setBackground";
                }
            }
        }
        case button:
        case counted: {
            auto& b = static_cast<Button&>(w);
            if (d.chance(50)) {
                b.setKeyboardPress(d.chance(50));
                return what + "setKeyboardPress";
            }
            b.setActOnRelease(d.chance(50));
            return what + "setActOnRelease";
        }
        case checkbox:
        case badge:
            static_cast<CheckBox&>(w).setChecked(d.chance(50));
            return what + "setChecked";
        case textbox:
            static_cast<TextBox&>(w).setText(words(d, 3));
            return what + "setText";
        case numeric: {
            auto& n = static_cast<NumericUpDown&>(w);
            switch (d.below(4)) {
                case 0:
                    n.setValue(d.in(-40, 70));
                    return what + "setValue " + std::to_string(n.getValue());
                case 1:
                    n.incValue(d.in(1, 3));
                    return what + "incValue";
                case 2:
                    n.decValue(d.in(1, 3));
                    return what + "decValue";
                default:
                    n.setStringValue();
                    return what + "setStringValue";
            }
        }
        case listbox: {
            auto& l = static_cast<ListBox&>(w);
            switch (d.below(10)) {
                case 0:
                    l.setSelectedIndex(static_cast<unsigned>(d.below(14)));
                    return what + "setSelectedIndex";
                case 1:
                    l.addElement(words(d, 2));
                    return what + "addElement";
                case 2:
                    l.removeElement(static_cast<unsigned>(d.below(14)));
                    return what + "removeElement";
                case 3:
                    l.deleteElement();
                    return what + "deleteElement";
                case 4:
                    l.clear();
                    return what + "clear";
                case 5:
                    l.setItems(items(d, d.chance(20) ? 300 : 14));
                    return what + "setItems";
                case 6:
                    l.setTopItem(d.in(-2, 14));
                    return what + "setTopItem";
                case 7:
                    l.setClipRows(d.chance(50));
                    return what + "setClipRows";
                case 8:
                    l.setNavigationKeys(d.chance(50));
                    return what + "setNavigationKeys";
                default:
                    if (d.chance(50))
                        l.ScrollDown();
                    else
                        l.ScrollUp();
                    return what + "ScrollDown / ScrollUp";
            }
        }
        case textfield: {
            auto& f = static_cast<TextField&>(w);
            switch (d.below(3)) {
                case 0:
                    f.setText(words(d, 4));
                    return what + "setText";
                case 1:
                    f.setMaxLength(d.in(0, 12));
                    return what + "setMaxLength";
                default: {
                    const int caret = d.in(-1, 20);
                    const int anchor = d.in(-1, 20);
                    f.select(anchor, caret);
                    return what + "select";
                }
            }
        }
        case swatch:
            static_cast<Swatch&>(w).setTint(d.below(256));
            return what + "setTint";
        case gauge:
        case kinds:
            break;
    }
    return what + "nothing";
}

// ---- The events ---------------------------------------------------------------

const std::vector<int> keyCodes = {'a',        'q',           'Z',        '0',     0xF5,     key_space,
                                   key_enter,  key_backspace, key_delete, key_tab, key_up,   key_down,
                                   key_left,   key_right,     key_home,   key_end, key_pgup, key_pgdn,
                                   key_lshift, key_escape,    1,          3,       22,       24};

event randomEvent(world& wd, Form& form, dice& d, int time) {
    event ev{0, 0, 0, 0, time, 0};
    const int what = d.below(10);
    if (what < 5) {
        ev.type = ev_mouse;
        // mostly on one of the form's widgets, where the hits and the rows are
        std::vector<const Widget*> on;
        for (const entry& e : wd.all)
            if (e.form == &form && e.in) on.push_back(e.w);
        if (!on.empty() && d.chance(80)) {
            const Widget& w = *d.of(on);
            ev.pos_x = w.x() + d.in(-2, std::max(w.width(), 0) + 2);
            ev.pos_y = w.y() + d.in(-2, std::max(w.height(), 0) + 2);
        } else {
            ev.pos_x = d.in(-5, side + 5);
            ev.pos_y = d.in(-5, side + 5);
        }
        // motion most often, then the left button, the others and the wheel
        static const std::vector<int> buttons = {
            0,          0,           0,         0,          btn_left,    btn_left,     -btn_left,     -btn_left,
            btn_middle, -btn_middle, btn_right, -btn_right, btn_wheelup, -btn_wheelup, btn_wheeldown, -btn_wheeldown};
        ev.button = d.of(buttons);
    } else if (what < 9) {
        ev.type = ev_key;
        ev.keycode = d.of(keyCodes);
        if (d.chance(25)) ev.keycode = -ev.keycode;
    } else {
        ev.type = ev_timer;
    }
    return ev;
}

// ---- One run ------------------------------------------------------------------

// The window's canvas where it is, read without copying it: a pointer to the protected member, taken
// through a class of its own, reads it on any canvas.
struct canvasSurface : canvas {
    static const SDL_Surface* of(const canvas& c) {
        static SDL_Surface* canvas::*const member = &canvasSurface::surface;
        return c.*member;
    }
};

// A hash of a surface's rows where they are, without the padding at their
// ends: one per row from the library's hash of bytes, combined.
std::uint64_t hashOf(const SDL_Surface* s) {
    if (!s) return 0;
    const auto rowBytes = static_cast<std::size_t>(s->w) * s->format->BytesPerPixel;
    std::uint64_t h = 0xCBF29CE484222325ull ^ static_cast<std::uint64_t>(s->w) ^ static_cast<std::uint64_t>(s->h) << 32;
    for (int y = 0; y < s->h; ++y) {
        const char* row = static_cast<const char*>(s->pixels) + static_cast<long>(y) * s->pitch;
        h = (h ^ std::hash<std::string_view>{}(std::string_view(row, rowBytes))) * 0x100000001B3ull;
    }
    return h;
}

struct sample {
    std::uint64_t canvas, window;
    int penX, penY;
    bool operator==(const sample& o) const {
        return canvas == o.canvas && window == o.window && penX == o.penX && penY == o.penY;
    }
};

struct outcome {
    std::vector<sample> samples;
    std::vector<std::string> steps;  // what each step did
    unsigned long frames = 0, unchanged = 0;
    unsigned long long uploaded = 0;
    long countedDraws = 0;
    bool dialogTracked = true;  // the dialog holds tracked widgets only
    // The pixels after step stopAt, when asked for.
    std::vector<std::uint32_t> canvasAt, windowAt;
};

// The seed's session on a fresh window and fresh forms, every widget drawn
// in every pass or not; stops after step stopAt when that is not -1.
outcome play(const setup& s, int bpp, bool drawAlways, int stopAt = -1) {
    outcome out;
    detail::window_bpp = bpp;
    EXPECT_TRUE(gout.open(side, side, false));
    EXPECT_EQ(SDL_GetVideoSurface()->format->BitsPerPixel, bpp) << "the dummy driver gives the depth asked for";
    gout.showmouse(false);
    gout.set_recording(true);
    gout.load_font("/no/such/font.ttf", 12, false);
    gout << move_to(0, 0) << color(32, 64, 192) << box(side, side) << refresh;
    set_clipboard("");
    outside = 0;

    dice d(s.seed);
    world wd;
    build(wd, s, d);
    wd.mainForm.setDrawAlways(drawAlways);
    wd.dialog.setDrawAlways(drawAlways);

    const auto before = gout.stats();
    int time = 1;
    // Which form the passes go to: the main one for a while, then the
    // dialog's passes alternating with the main one's, the dialog alone,
    // and the main one again.
    int phase = 0, left = d.in(5, 30);
    for (int step = 0; step < s.passes; ++step) {
        if (--left <= 0) phase = (phase + 1) % 4, left = d.in(4, 25);
        const bool toDialog = phase == 2 || (phase == 1 && step % 2 == 1);
        Form& form = toDialog ? wd.dialog : wd.mainForm;
        std::string what;
        for (int n = d.below(3); n > 0; --n) what += change(wd, d) + "; ";
        if (d.chance(30)) outside += d.in(1, 9), what += "outside state changed; ";
        if (wd.mainBackground && d.chance(5)) {
            const dice::rgb c = d.colour();
            wd.mainForm.setBackground(c.r, c.g, c.b);
            what += "main background changed; ";
        }
        if (d.chance(2)) {
            wd.mainMarker = !wd.mainMarker;
            wd.mainForm.setFocusMarker(wd.mainMarker);
            what += wd.mainMarker ? "main marker on; " : "main marker off; ";
        }
        time += d.in(1, 700);
        const event ev = randomEvent(wd, form, d, time);
        what += std::string(toDialog ? "dialog" : "main") + " pass " + kit::describe(ev);
        form.pass(ev);

        const SDL_Surface* canvas = canvasSurface::of(gout);
        const SDL_Surface* window = SDL_GetVideoSurface();
        out.samples.push_back({hashOf(canvas), hashOf(window), gout.x(), gout.y()});
        out.steps.push_back(std::move(what));
        if (step == stopAt) {
            out.canvasAt = support::surface_words(canvas);
            out.windowAt = support::surface_words(window);
            break;
        }
    }
    const auto& after = gout.stats();
    out.frames = after.frames - before.frames;
    out.unchanged = after.unchanged - before.unchanged;
    out.uploaded = after.uploaded - before.uploaded;
    out.countedDraws = wd.countedDraws;
    for (const entry& e : wd.all)
        if (e.form == &wd.dialog && (e.k == gauge || e.k == badge)) out.dialogTracked = false;
    detail::window_bpp = 32;
    return out;
}

// ---- The cases ------------------------------------------------------------------

// Passes per seed chosen so that the whole test stays within a minute in a
// Debug build under the sanitizers.
struct load {
    int widgets;
    int seeds;
    int passes;
};
const load loads[] = {{10, 8, 300}, {100, 4, 150}, {1000, 2, 80}};

class LookIdentity : public ::testing::TestWithParam<std::tuple<int, load>> {};

TEST_P(LookIdentity, KeptDrawingsLeaveTheWindowAsDrawingEverythingDoes) {
    const int bpp = std::get<0>(GetParam());
    const load l = std::get<1>(GetParam());
    for (int i = 0; i < l.seeds; ++i) {
        const setup s{static_cast<unsigned>(l.widgets * 7919 + i), l.widgets, l.passes, i % 2 == 1, i / 2 % 2 == 1};
        SCOPED_TRACE("seed " + std::to_string(s.seed) + ", " + std::to_string(l.widgets) + " widgets, background " +
                     (s.background ? "on" : "off") + ", marker " + (s.marker ? "on" : "off"));
        const outcome always = play(s, bpp, true), kept = play(s, bpp, false);
        ASSERT_EQ(always.samples.size(), static_cast<std::size_t>(s.passes));
        ASSERT_EQ(kept.samples.size(), static_cast<std::size_t>(s.passes));
        EXPECT_EQ(always.steps, kept.steps) << "the two runs did not do the same";

        std::size_t differing = 0, first = 0;
        for (std::size_t k = 0; k < always.samples.size(); ++k)
            if (!(always.samples[k] == kept.samples[k]) && differing++ == 0) first = k;
        if (differing > 0) {
            // Both runs again, up to the first step that differs, for its pixels.
            const int k = static_cast<int>(first);
            const outcome a = play(s, bpp, true, k), b = play(s, bpp, false, k);
            const auto difference = [](const std::vector<std::uint32_t>& x, const std::vector<std::uint32_t>& y) {
                return support::first_difference(x, y, side, "drawing everything", "kept");
            };
            ADD_FAILURE() << differing << " of " << s.passes << " steps differ; the first, step " << k << ": "
                          << always.steps[first] << "\n  the canvas: " << difference(a.canvasAt, b.canvasAt)
                          << "\n  the window: " << difference(a.windowAt, b.windowAt) << "\n  the pen: ("
                          << a.samples.back().penX << ", " << a.samples.back().penY << ") drawing everything, ("
                          << b.samples.back().penX << ", " << b.samples.back().penY << ") kept"
                          << (k > 0 ? "\n  the step before: " + always.steps[first - 1] : std::string());
        }

        // Drawing everything shows a frame in every pass; keeping drew the
        // tracked widgets far less often, so the comparison above did
        // compare kept drawings. A form with a widget that does not track
        // its look draws it in every pass; where the dialog has none, some
        // of its passes change nothing and show no frame.
        EXPECT_EQ(always.frames, static_cast<unsigned long>(s.passes));
        if (kept.dialogTracked) {
            EXPECT_LT(kept.frames, always.frames) << "every pass showed a frame";
        }
        EXPECT_GT(always.countedDraws, 0);
        EXPECT_LT(kept.countedDraws * 2, always.countedDraws) << "the tracked subclass was drawn in most passes";
    }
}

INSTANTIATE_TEST_SUITE_P(DepthsAndSizes, LookIdentity,
                         ::testing::Combine(::testing::Values(32, 16), ::testing::ValuesIn(loads)),
                         [](const ::testing::TestParamInfo<std::tuple<int, load>>& i) {
                             return std::to_string(std::get<0>(i.param)) + "bit_" +
                                    std::to_string(std::get<1>(i.param).widgets) + "widgets";
                         });

}  // namespace
