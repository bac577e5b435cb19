// The windows and inputs of the growth benchmark, shared by its two sides:
// the toolkit's (growth_velorinth.cpp) and FLTK's (growth_fltk.cpp). Both
// build the same window of 10, 100 or 1,000 widgets in a grid of cells,
// send it the same inputs one at a time and print the CPU time the inputs
// cost the thread that handled them. bench/growth.sh runs both sides and
// turns their lines into ratios and growth exponents.
//
// Each program takes, all optional:
//   --phase I      only phase I (0-based, in the order of `phases`)
//   --widgets N    only windows of N widgets
//   --inputs M     exactly M measured inputs per phase (a multiple of 16),
//                  else as many as fill about 50 ms of CPU time
//   --list         print the phases and exit
// and prints one line per phase and size, separated by tabs:
//   side  phase  widgets  inputs  cpu_ns
// where cpu_ns is the thread's CPU time over all the measured inputs.
// The inputs are made inside measured_inputs, which nothing inlines, so a
// profiler can count that function alone.
#pragma once

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace growth {

// The grid: slot i sits in column i % columns, row i / columns; 1,000 slots
// fill 34 rows. Every window has the same size, whatever its widget count.
constexpr int columns = 30;
constexpr int cell_w = 40, cell_h = 28;
constexpr int widget_w = 38, widget_h = 26;
constexpr int window_w = columns * cell_w;
constexpr int window_h = 34 * cell_h;

struct rect {
    int x, y, w, h;
};
inline rect slot(int i) { return {i % columns * cell_w, i / columns * cell_h, widget_w, widget_h}; }

enum class window_kind {
    buttons,       // a button in every slot
    buttons_text,  // an empty text box in slot 0, focused and active, buttons in the rest
    labels,        // a label in every slot, each showing its number
    text_boxes,    // an empty text box in slot 0, focused and active, boxes showing their numbers in the rest
};
enum class input_kind {
    motion,        // one pointer motion
    key,           // one key, pressed and released: 'a' and Backspace in turn
    label_change,  // the program gives one label another text, on a timer round
};

struct phase {
    const char* name;  // one word, for the lines printed
    const char* window;
    const char* input;
    window_kind kind;
    input_kind in;
};
inline constexpr phase phases[] = {
    {"buttons-motion", "grid of buttons", "pointer motion", window_kind::buttons, input_kind::motion},
    {"buttons-key", "grid of buttons", "key into one text box", window_kind::buttons_text, input_kind::key},
    {"labels-motion", "labels", "pointer motion", window_kind::labels, input_kind::motion},
    {"labels-key", "labels", "key", window_kind::labels, input_kind::key},
    {"labels-change", "labels", "change one label's text", window_kind::labels, input_kind::label_change},
    {"textboxes-key", "text boxes", "key into one", window_kind::text_boxes, input_kind::key},
};
constexpr int phase_count = sizeof phases / sizeof phases[0];
constexpr int sizes[] = {10, 100, 1000};

// The widget that takes the keys, and the label whose text changes.
constexpr int typed_slot = 0;
inline int changing_slot(int n) { return n / 2; }

// The changing label shows one of these in turn: as wide as each other, so
// neither side ever has more to clear than the other.
inline const char* changed_text(long i) { return i % 2 ? "xyz" : "abc"; }

// Motion i: eight motions 4 pixels apart along the middle of one widget,
// then on to another, 37 slots on (37 shares no factor with 10, 100 or
// 1,000, so every widget is visited before any twice). So one motion in
// eight enters another widget, and the pointer covers the whole grid.
struct point {
    int x, y;
};
inline point motion_at(long i, int n) {
    const rect r = slot(static_cast<int>(i / 8 * 37 % n));
    return {r.x + 4 + static_cast<int>(i % 8) * 4, r.y + r.h / 2};
}

// Where the pointer goes after the click that focuses a text box: a spot
// no widget covers at any size (1,000 slots leave row 33 empty from column
// 10 on). A pointer left over the box would make FLTK hide the cursor anew
// at every key, which says nothing about the widgets.
constexpr point away = {window_w - 10, window_h - 10};

// Key i: a letter, then the Backspace that takes it away again, so the
// text is the same after every even number of keys.
inline bool key_is_letter(long i) { return i % 2 == 0; }

// Whether every input of the phase changes what the window shows: a key
// into a text box and a label's change do, a motion or a key with no text
// box to go to does not.
inline bool shows_every_input(const phase& ph, bool has_text_box) {
    return ph.in == input_kind::label_change || (ph.in == input_kind::key && has_text_box);
}

// Inputs before the measured ones: the first frames, caches and fonts.
constexpr long warmup_inputs = 32;
// The measured inputs come in batches of this many, so that each batch
// leaves the window as it found it (keys, label texts) and ends a widget's
// motions.
constexpr long batch = 16;
constexpr double target_ns = 50e6;

struct options {
    int only_phase = -1;
    int only_widgets = -1;
    long inputs = 0;  // 0: as many as fill target_ns
    bool list = false;
};

inline options parse(int argc, char** argv) {
    options o;
    for (int i = 1; i < argc; ++i) {
        const bool more = i + 1 < argc;
        if (!std::strcmp(argv[i], "--phase") && more) {
            o.only_phase = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--widgets") && more) {
            o.only_widgets = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--inputs") && more) {
            o.inputs = std::atol(argv[++i]);
        } else if (!std::strcmp(argv[i], "--list")) {
            o.list = true;
        } else {
            std::fprintf(stderr, "usage: %s [--phase I] [--widgets N] [--inputs M] [--list]\n", argv[0]);
            std::exit(2);
        }
    }
    if (o.inputs < 0 || o.inputs % batch != 0) {
        std::fprintf(stderr, "--inputs takes a multiple of %ld\n", batch);
        std::exit(2);
    }
    return o;
}

inline bool wanted(const options& o, int phase, int n) {
    return (o.only_phase < 0 || o.only_phase == phase) && (o.only_widgets < 0 || o.only_widgets == n);
}

inline void list_phases() {
    for (int i = 0; i < phase_count; ++i)
        std::printf("%d\t%s\t%s\t%s\n", i, phases[i].name, phases[i].window, phases[i].input);
}

inline long long thread_cpu_ns() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Runs measure(first, count) over batches until the inputs asked for, or
// target_ns of CPU time, are spent; returns the inputs made and their time.
template <typename F>
void measure(const options& o, long first, F&& measured, long& inputs, long long& ns) {
    inputs = 0;
    ns = 0;
    while (o.inputs ? inputs < o.inputs : ns < target_ns) {
        const long long t0 = thread_cpu_ns();
        measured(first + inputs, batch);
        ns += thread_cpu_ns() - t0;
        inputs += batch;
    }
}

inline void report(const char* side, int phase, int n, long inputs, long long ns) {
    std::printf("%s\t%s\t%d\t%ld\t%lld\n", side, phases[phase].name, n, inputs, ns);
    std::fflush(stdout);
}

// A check that failed: the side's numbers would measure something else.
[[noreturn]] inline void fail(const char* side, int phase, int n, const std::string& what) {
    std::fprintf(stderr, "%s: %s, %d widgets: %s\n", side, phases[phase].name, n, what.c_str());
    std::exit(1);
}

}  // namespace growth
