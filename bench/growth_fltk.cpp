// FLTK's side of the growth benchmark (see growth.hpp): the same windows of
// Fl_Button, Fl_Box and Fl_Input in an Fl_Window, under an X server. Every
// input is put at the head of Xlib's event queue as the X server would have
// delivered it (XPutBackEvent), and one round of FLTK's loop (Fl::check)
// reads it, translates it, dispatches it and redraws what it damaged, as
// the toolkit's side reads an event from SDL's queue, passes it and
// refreshes. A label's change is made by a timeout that the same round runs.
//
//   DISPLAY=:N build/bench/growth_fltk        (bench/growth.sh starts an Xvfb)
//
// The widgets take the toolkit's look: a white frame, a black face and white
// text, in FLTK's own font; the labels keep Fl_Box's FL_NO_BOX.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <string>
#include <vector>

#include "growth.hpp"

namespace {

const char* const side = "fltk";

// What FLTK's dispatch has seen, to check that every input reached it.
long moves = 0, keys_down = 0, keys_up = 0, changes = 0;

int counting_dispatch(int event, Fl_Window* w) {
    if (event == FL_MOVE) ++moves;
    if (event == FL_KEYDOWN) ++keys_down;
    if (event == FL_KEYUP) ++keys_up;
    return Fl::handle_(event, w);
}

// Counts its draws: FLTK draws nothing before the window's first expose,
// and a window that drew nothing would measure nothing.
struct drawing_window : Fl_Window {
    using Fl_Window::Fl_Window;
    long draws = 0;
    void draw() override {
        Fl_Window::draw();
        ++draws;
    }
};

struct window {
    drawing_window* win = nullptr;
    Fl_Input* typed = nullptr;
    Fl_Box* changing = nullptr;
    std::vector<Fl_Widget*> slots;
    std::vector<std::string> numbers;  // Fl_Widget::label keeps the pointer
    Time time = 1000;
    long change = 0;  // the change the next timeout makes
    ~window() { delete win; }
};

// An event at the head of Xlib's queue, as the server would have sent it:
// a motion, a button's press or release, or a key's.
void put_back(window& w, int type, int x, int y, unsigned detail, unsigned state = 0) {
    XEvent e{};
    e.xany.type = type;
    e.xany.display = fl_display;
    e.xany.window = fl_xid(w.win);
    // The three events share the fields that follow their window, in the same order.
    XKeyEvent& k = e.xkey;
    k.root = RootWindow(fl_display, fl_screen);
    k.time = w.time;
    k.x = k.x_root = x;
    k.y = k.y_root = y;
    k.state = state;
    k.same_screen = True;
    if (type == ButtonPress || type == ButtonRelease)
        e.xbutton.button = detail;
    else if (type == KeyPress || type == KeyRelease)
        k.keycode = detail;
    XPutBackEvent(fl_display, &e);
}

// The toolkit's frame: a white rectangle one pixel wide around a face of
// the widget's colour, two fills as FL_BORDER_BOX makes, whose frame is black.
void framed_box(int x, int y, int w, int h, Fl_Color face) {
    fl_color(FL_WHITE);
    fl_rect(x, y, w, h);
    fl_color(face);
    fl_rectf(x + 1, y + 1, w - 2, h - 2);
}
constexpr Fl_Boxtype framed = FL_FREE_BOXTYPE;

void look(Fl_Widget* w) {
    w->box(framed);
    w->color(FL_BLACK);
    w->labelcolor(FL_WHITE);
}

bool build(window& w, growth::window_kind kind, int n) {
    using growth::window_kind;
    w.numbers.reserve(n);
    w.win = new drawing_window(0, 0, growth::window_w, growth::window_h, "growth");
    w.win->color(FL_BLACK);
    for (int i = 0; i < n; ++i) {
        const growth::rect r = growth::slot(i);
        w.numbers.push_back(std::to_string(i));
        const char* number = w.numbers.back().c_str();
        Fl_Widget* made;
        const bool typed =
            i == growth::typed_slot && (kind == window_kind::buttons_text || kind == window_kind::text_boxes);
        if (typed || kind == window_kind::text_boxes) {
            auto* in = new Fl_Input(r.x, r.y, r.w, r.h);
            look(in);
            in->textcolor(FL_WHITE);
            in->cursor_color(FL_WHITE);
            if (typed)
                w.typed = in;
            else
                in->value(number);
            made = in;
        } else if (kind == window_kind::buttons || kind == window_kind::buttons_text) {
            made = new Fl_Button(r.x, r.y, r.w, r.h, number);
            look(made);
            made->selection_color(FL_RED);
        } else {
            auto* label = new Fl_Box(r.x, r.y, r.w, r.h, number);
            label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_TOP);
            label->labelcolor(FL_WHITE);
            if (i == growth::changing_slot(n)) w.changing = label;
            made = label;
        }
        w.slots.push_back(made);
    }
    w.win->end();
    // No window manager runs: a bordered window would be placed by FLTK's guess of a frame.
    w.win->border(0);
    w.win->show();
    for (int i = 0; i < 200 && w.win->draws == 0; ++i) Fl::wait(0.05);
    if (w.win->draws == 0) return false;
    // Whatever else the server sends at the start, handled and gone.
    XSync(fl_display, False);
    while (Fl::ready()) Fl::check();
    if (w.typed) {
        // A click into the box and the pointer away, as on the toolkit's side:
        // the last put back is read first.
        const growth::rect r = growth::slot(growth::typed_slot);
        const int x = r.x + r.w / 2, y = r.y + r.h / 2;
        w.time += 10;
        put_back(w, MotionNotify, growth::away.x, growth::away.y, 0);
        put_back(w, ButtonRelease, x, y, Button1, Button1Mask);
        put_back(w, ButtonPress, x, y, Button1);
        put_back(w, MotionNotify, x, y, 0);
        Fl::check();
    }
    return true;
}

void change_label(void* data) {
    window& w = *static_cast<window*>(data);
    w.changing->label(growth::changed_text(w.change));
    w.changing->redraw_label();
    ++changes;
}

// One input and one round of FLTK's loop.
void input(window& w, growth::input_kind in, long i, int n) {
    w.time += 10;
    switch (in) {
        case growth::input_kind::motion: {
            const growth::point p = growth::motion_at(i, n);
            put_back(w, MotionNotify, p.x, p.y, 0);
            break;
        }
        case growth::input_kind::key: {
            const unsigned code = XKeysymToKeycode(fl_display, growth::key_is_letter(i) ? XK_a : XK_BackSpace);
            // Each goes to the head of the queue: the release first, so the press is read first.
            put_back(w, KeyRelease, 10, 10, code);
            put_back(w, KeyPress, 10, 10, code);
            break;
        }
        case growth::input_kind::label_change:
            w.change = i;
            Fl::add_timeout(0.0, change_label, &w);
            break;
    }
    Fl::check();
}

long reached(growth::input_kind in) {
    switch (in) {
        case growth::input_kind::motion:
            return moves;
        case growth::input_kind::key:
            return keys_down == keys_up ? keys_down : -1;
        case growth::input_kind::label_change:
            return changes;
    }
    return -1;
}

// The inputs a profiler counts: nothing else happens in here.
[[gnu::noinline]] void measured_inputs(window& w, growth::input_kind in, long first, long count, int n) {
    for (long i = first; i < first + count; ++i) input(w, in, i, n);
}

void run_phase(const growth::options& o, int p, int n) {
    const growth::phase& ph = growth::phases[p];
    window w;
    if (!build(w, ph.kind, n)) growth::fail(side, p, n, "the window was not drawn within 10 s");
    if (w.typed && Fl::focus() != w.typed) growth::fail(side, p, n, "the text box did not take the focus");

    for (long i = 0; i < growth::warmup_inputs; ++i) {
        input(w, ph.in, i, n);
        if (i == 0 && ph.in == growth::input_kind::key && w.typed && std::string(w.typed->value()) != "a")
            growth::fail(side, p, n,
                         std::string("a typed letter did not reach the text box: '") + w.typed->value() + "'");
    }

    const long before = reached(ph.in), draws_before = w.win->draws;
    long inputs = 0;
    long long ns = 0;
    growth::measure(
        o, growth::warmup_inputs, [&](long first, long count) { measured_inputs(w, ph.in, first, count, n); }, inputs,
        ns);

    if (reached(ph.in) - before != inputs)
        growth::fail(side, p, n,
                     std::to_string(reached(ph.in) - before) + " inputs reached FLTK of " + std::to_string(inputs));
    // Each key and each change shows something new: a round that drew nothing measured nothing.
    if (growth::shows_every_input(ph, w.typed != nullptr) && w.win->draws - draws_before < inputs)
        growth::fail(side, p, n, std::to_string(w.win->draws - draws_before) + " draws for " + std::to_string(inputs));
    if (w.typed && ph.in == growth::input_kind::key && *w.typed->value())
        growth::fail(side, p, n, std::string("the text box ended with '") + w.typed->value() + "'");
    // A button takes the pointer's entry, a label lets it through to the window.
    if (ph.in == growth::input_kind::motion && ph.kind == growth::window_kind::buttons) {
        const growth::point last = growth::motion_at(growth::warmup_inputs + inputs - 1, n);
        const Fl_Widget* under = Fl::belowmouse();
        if (!under || under == w.win || last.x < under->x() || last.x >= under->x() + under->w() ||
            last.y < under->y() || last.y >= under->y() + under->h())
            growth::fail(side, p, n, "the widget under the pointer did not get the motion");
    }
    if (ph.in == growth::input_kind::label_change &&
        std::string(w.changing->label()) != growth::changed_text(growth::warmup_inputs + inputs - 1))
        growth::fail(side, p, n, "the label does not show its last text");
    growth::report(side, p, n, inputs, ns);
}

}  // namespace

int main(int argc, char** argv) {
    const growth::options o = growth::parse(argc, argv);
    if (o.list) {
        growth::list_phases();
        return 0;
    }
    fl_open_display();
    if (!fl_display) return 1;
    // The server's own pointer goes where no window of this or any other run
    // of the benchmark lies, so that windows mapped and unmapped over it send
    // no crossing events: the pointer is where the inputs put it, and only there.
    const Window root = RootWindow(fl_display, fl_screen);
    XWarpPointer(fl_display, None, root, 0, 0, 0, 0, DisplayWidth(fl_display, fl_screen) - 1,
                 DisplayHeight(fl_display, fl_screen) - 1);
    XSync(fl_display, False);
    Fl::event_dispatch(counting_dispatch);
    Fl::set_boxtype(framed, framed_box, 1, 1, 2, 2);
    for (int p = 0; p < growth::phase_count; ++p)
        for (const int n : growth::sizes)
            if (growth::wanted(o, p, n)) run_phase(o, p, n);
    return 0;
}
