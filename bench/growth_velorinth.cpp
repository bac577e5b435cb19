// The toolkit's side of the growth benchmark (see growth.hpp): each window
// is a Form of Buttons, Labels and TextBoxes, driven as a program's own
// loop would be. Every input goes into SDL's queue as the window system
// would deliver it and is read back through the input object; the form then
// passes it on, draws and refreshes its frame, once per event.
//
//   SDL_VIDEODRIVER=dummy build/bench/growth_velorinth
//
// The labels that keep their text are drawn as documented, without a
// background; the one that changes has one (black, as the window), so its
// old text does not show through the new, as FLTK redraws the window's
// background under a label it is told to redraw.
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "button.hpp"
#include "form.hpp"
#include "growth.hpp"
#include "label.hpp"
#include "testing.hpp"
#include "textbox.hpp"

using namespace genv;

namespace {

const char* const side = "velorinth";

struct window {
    Form form;
    TextBox* typed = nullptr;
    Label* changing = nullptr;
    std::vector<Widget*> slots;
};

void build(window& w, growth::window_kind kind, int n) {
    using growth::window_kind;
    for (int i = 0; i < n; ++i) {
        const growth::rect r = growth::slot(i);
        const std::string number = std::to_string(i);
        std::unique_ptr<Widget> made;
        const bool typed =
            i == growth::typed_slot && (kind == window_kind::buttons_text || kind == window_kind::text_boxes);
        if (typed) {
            auto box = std::make_unique<TextBox>(r.x, r.y, r.w, r.h, "");
            w.typed = box.get();
            made = std::move(box);
        } else if (kind == window_kind::buttons || kind == window_kind::buttons_text) {
            made = std::make_unique<Button>(r.x, r.y, r.w, r.h, number, nullptr);
        } else if (kind == window_kind::labels) {
            auto label = std::make_unique<Label>(r.x, r.y, r.w, r.h, number);
            if (i == growth::changing_slot(n)) {
                label->setBackground(0, 0, 0);
                w.changing = label.get();
            }
            made = std::move(label);
        } else {
            made = std::make_unique<TextBox>(r.x, r.y, r.w, r.h, number);
        }
        w.slots.push_back(made.get());
        w.form.add(std::move(made));
    }
}

// One input: queued, then every event it made is passed. Returns how many.
std::size_t input(window& w, growth::input_kind in, long i, int n) {
    switch (in) {
        case growth::input_kind::motion: {
            const growth::point p = growth::motion_at(i, n);
            testing::move(p.x, p.y);
            break;
        }
        case growth::input_kind::key:
            testing::key(growth::key_is_letter(i) ? int{'a'} : int{key_backspace});
            break;
        case growth::input_kind::label_change:
            w.changing->setText(growth::changed_text(i));
            testing::timer_tick();
            break;
    }
    return testing::run(w.form);
}

std::size_t events_per_input(growth::input_kind in) { return in == growth::input_kind::key ? 2 : 1; }

// The inputs a profiler counts: nothing else happens in here.
[[gnu::noinline]] std::size_t measured_inputs(window& w, growth::input_kind in, long first, long count, int n) {
    std::size_t events = 0;
    for (long i = first; i < first + count; ++i) events += input(w, in, i, n);
    return events;
}

void run_phase(const growth::options& o, int p, int n) {
    const growth::phase& ph = growth::phases[p];
    // The last phase's pixels go, so that each starts on the same black window.
    gout << move_to(0, 0) << color(0, 0, 0) << box(growth::window_w, growth::window_h) << refresh;

    window w;
    build(w, ph.kind, n);
    if (w.typed) {
        const growth::rect r = growth::slot(growth::typed_slot);
        testing::click(r.x + r.w / 2, r.y + r.h / 2);
        testing::move(growth::away.x, growth::away.y);
        testing::run(w.form);
        if (w.form.focus() != w.typed) growth::fail(side, p, n, "the text box did not take the focus");
    }

    for (long i = 0; i < growth::warmup_inputs; ++i) {
        input(w, ph.in, i, n);
        if (i == 0 && ph.in == growth::input_kind::key && w.typed && w.typed->getIncludedText() != "a")
            growth::fail(side, p, n, "a typed letter did not reach the text box: '" + w.typed->getIncludedText() + "'");
    }

    const unsigned long uploads_before = gout.stats().uploads;
    std::size_t events = 0;
    long inputs = 0;
    long long ns = 0;
    growth::measure(
        o, growth::warmup_inputs, [&](long first, long count) { events += measured_inputs(w, ph.in, first, count, n); },
        inputs, ns);

    if (events != events_per_input(ph.in) * static_cast<std::size_t>(inputs))
        growth::fail(side, p, n, std::to_string(events) + " events passed for " + std::to_string(inputs) + " inputs");
    // Each key and each change shows something new: a pass that uploaded nothing measured nothing.
    const unsigned long uploads = gout.stats().uploads - uploads_before;
    if (growth::shows_every_input(ph, w.typed != nullptr) && uploads < static_cast<unsigned long>(inputs))
        growth::fail(side, p, n, std::to_string(uploads) + " uploads for " + std::to_string(inputs) + " inputs");
    if (w.typed && ph.in == growth::input_kind::key && !w.typed->getIncludedText().empty())
        growth::fail(side, p, n, "the text box ended with '" + w.typed->getIncludedText() + "'");
    if (ph.in == growth::input_kind::motion) {
        const growth::point last = growth::motion_at(growth::warmup_inputs + inputs - 1, n);
        if (!w.form.focus() || !w.form.focus()->is_selected(last.x, last.y))
            growth::fail(side, p, n, "the focus is not on the widget under the pointer");
    }
    growth::report(side, p, n, inputs, ns);
}

}  // namespace

int main(int argc, char** argv) {
    const growth::options o = growth::parse(argc, argv);
    if (o.list) {
        growth::list_phases();
        return 0;
    }
    if (!testing::open_window(growth::window_w, growth::window_h)) {
        std::fprintf(stderr, "%s: the window did not open: %s\n", side, SDL_GetError());
        return 1;
    }
    for (int p = 0; p < growth::phase_count; ++p)
        for (const int n : growth::sizes)
            if (growth::wanted(o, p, n)) run_phase(o, p, n);
    return 0;
}
