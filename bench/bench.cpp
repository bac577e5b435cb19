// Benchmarks of the toolkit, each reported as a ratio against a baseline
// measured in the same run: a demo frame against the fills and stores it
// cannot avoid, an unchanged frame and a frame where one widget changed,
// the built-in font against SDL_ttf, dots on a transparent canvas against
// dots on a plain one, list boxes of 10^2 and 10^6 items,
// frames of growing forms, and the event source against bare SDL.
//
//   SDL_VIDEODRIVER=dummy build/bench/velorinth_bench
//
// The window's record of the last frame tells exactly which boxes a frame
// fills and which texts it draws.
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "demo_form.hpp"
#include "frame.hpp"
#include "graphics.hpp"
#include "listbox.hpp"
#include "textbox.hpp"
#include "platform.hpp"

using namespace genv;

// What one recorded frame does.
namespace rec {
struct fill {
    SDL_Rect r;
    Uint32 colour;
};
struct text_at {
    std::string s;
    int x, y;
};
std::vector<fill> fills;
std::vector<text_at> texts;
}  // namespace rec

namespace {

struct form {
    std::vector<Widget*> w;
    NumericUpDown *num1, *num2;
    ListBox *list1, *list2;
};

// The list boxes print their row counts; benchmarks build many of them.
form build(int copies = 1) {
    std::cout.setstate(std::ios::failbit);
    form f;
    for (int i = 0; i < copies; ++i) buildForm(f.w, f.num1, f.num2, f.list1, f.list2);
    std::cout.clear();
    return f;
}

void draw_all(const form& f) {
    for (const Widget* x : f.w) x->draw();
}

form& demo() {
    static form f = build();
    return f;
}

std::size_t glyphs_drawn() {
    std::size_t n = 0;
    for (const auto& t : rec::texts) n += t.s.size() - std::count(t.s.begin(), t.s.end(), '\n');
    return n;
}

std::size_t words_written() {
    std::size_t n = glyphs_drawn() * 8 * 17;
    for (const auto& f : rec::fills) n += std::size_t{f.r.w} * f.r.h;
    return n;
}

void record_frame() {
    rec::fills.clear();
    rec::texts.clear();
    draw_all(demo());
    gout << refresh;
    for (const groutput::drawn& d : gout.last_frame()) {
        if (d.kind == groutput::drawn::box)
            rec::fills.push_back({{static_cast<Sint16>(d.x), static_cast<Sint16>(d.y), static_cast<Uint16>(d.w),
                                   static_cast<Uint16>(d.h)},
                                  d.colour});
        else if (d.kind == groutput::drawn::text)
            rec::texts.push_back({d.str, d.x, d.y});
    }
}

// frame ---------------------------------------------------------------------

// A frame that changed everywhere: with no frame before it to compare with,
// it is drawn whole. The upload is left out: the dummy driver of SDL 1.2.15
// shows nothing, while sdl12-compat copies the window into SDL2 on every
// refresh, so the row would measure the library rather than the frame.
void draw_whole(const form& f) {
    draw_all(f);
    detail::draw_frame_unshown();
}

void BM_Frame(benchmark::State& st) {
    for (auto _ : st) draw_whole(demo());
}

// The same frame again: compared, and neither drawn nor uploaded.
void BM_FrameUnchanged(benchmark::State& st) {
    draw_whole(demo());
    for (auto _ : st) {
        draw_all(demo());
        gout << refresh;
    }
}

// One widget changed: the first spinner steps up and down in turn.
void BM_FrameOneWidget(benchmark::State& st) {
    NumericUpDown* spin = demo().num1;
    const event up = {key_up, 0, 0, 0, 0, ev_key}, down = {key_down, 0, 0, 0, 0, ev_key};
    spin->handle(up);
    draw_whole(demo());
    bool rise = false;
    for (auto _ : st) {
        spin->handle(rise ? up : down);
        rise = !rise;
        draw_all(demo());
        gout << refresh;
    }
}

// SDL_FillRect of exactly the frame's boxes, and 8 x 17 words stored per glyph.
void BM_FrameFloor(benchmark::State& st) {
    SDL_Surface* s = SDL_GetVideoSurface();
    for (auto _ : st) {
        for (auto& f : rec::fills) SDL_FillRect(s, &f.r, f.colour);
        for (const auto& t : rec::texts) {
            int x = t.x, y = t.y;
            for (const char c : t.s) {
                if (c == '\n') {
                    x = t.x;
                    y += 17;
                    continue;
                }
                for (int r = 0; r < 17; ++r)
                    std::memset(static_cast<Uint8*>(s->pixels) + (y - 13 + r) * s->pitch + std::min(x, 592) * 4, 0xFF,
                                8 * 4);
                x += 8;
            }
        }
        benchmark::ClobberMemory();
    }
}

// memset of as many words as the frame writes: the machine's floor.
void BM_FrameMemset(benchmark::State& st) {
    SDL_Surface* s = SDL_GetVideoSurface();
    const std::size_t words = words_written(), screen = static_cast<std::size_t>(s->pitch / 4) * s->h;
    for (auto _ : st) {
        for (std::size_t left = words; left > 0;) {
            const std::size_t n = std::min(left, screen);
            std::memset(s->pixels, 0x7F, n * 4);
            left -= n;
        }
        benchmark::ClobberMemory();
    }
}

// The pixels drawn again for two 4 x 4 boxes inserted 1,000 commands apart
// into a frame of 10,000 one-pixel boxes over a background: the boxes' own
// 32 where the comparison follows the edits.
unsigned long long far_inserts_redrawn() {
    const auto frame = [](bool inserts) {
        gout << move_to(0, 0) << color(16, 32, 48) << box(600, 600);
        for (int i = 0; i < 10000; ++i) {
            if (inserts && (i == 4000 || i == 5000))
                gout << move_to(i == 4000 ? 100 : 500, i == 4000 ? 400 : 500) << color(255, 255, 0) << box(4, 4);
            gout << move_to(i % 250 * 2, i / 250 * 2) << color(128, i >> 8 & 0xFF, i & 0xFF) << box(1, 1);
        }
        gout << refresh;
    };
    frame(false);
    const unsigned long long before = gout.stats().filled;
    frame(true);
    const unsigned long long redrawn = gout.stats().filled - before;
    detail::forget_last_frame();
    return redrawn;
}

// A frame that changes every pixel of the window, shown: drawn, compared
// with the one before and uploaded, against a memset of the window's words,
// in processor time. Each frame starts, as one in answer to an input would,
// once the X server has taken in the last (outside the timing). Under a
// driver that shows nothing (the dummy one) the upload is SDL's alone.
void BM_WindowShown(benchmark::State& st) {
    const SDL_Surface* s = SDL_GetVideoSurface();
    bool odd = false;
    for (auto _ : st) {
        gout << move_to(0, 0) << (odd ? color(255, 0, 128) : color(0, 0, 128)) << box(s->w, s->h) << refresh;
        odd = !odd;
        st.PauseTiming();
        detail::direct_sync();
        st.ResumeTiming();
    }
}

void BM_WindowMemset(benchmark::State& st) {
    SDL_Surface* s = SDL_GetVideoSurface();
    for (auto _ : st) {
        std::memset(s->pixels, 0x7F, static_cast<std::size_t>(s->pitch) * s->h);
        benchmark::ClobberMemory();
    }
}

// A window of 10 bits a channel (X screens of depth 30) is shown through a
// canvas of its own: the whole window converted, against copying its words.
void BM_Convert30(benchmark::State& st) {
    SDL_Surface* from = SDL_CreateRGBSurface(SDL_SWSURFACE, 600, 600, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_Surface* to = SDL_CreateRGBSurface(SDL_SWSURFACE, 600, 600, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0);
    for (auto _ : st) {
        detail::convert_rect(from, to, {0, 0, 600, 600});
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(from);
    SDL_FreeSurface(to);
}

void BM_CopyWords(benchmark::State& st) {
    std::vector<Uint32> from(600 * 600, 0x123456), to(600 * 600);
    for (auto _ : st) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::ClobberMemory();
    }
}

// text ----------------------------------------------------------------------

// Both on a canvas the size of the window, drawn at once.
void BM_TextBuiltin(benchmark::State& st) {
    canvas c(600, 600);
    for (auto _ : st)
        for (const auto& t : rec::texts) c << move_to(t.x, t.y) << text(t.s);
}

// The texts as UTF-8, for SDL_ttf; the demo's accents (\xE1, \xE9, \xF6) sit
// where Latin-1 has them, so the bytes map one to one onto code points.
std::string utf8(const std::string& s) {
    std::string out;
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void BM_TextTTF(benchmark::State& st) {
    TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 13);
    if (!font) {
        st.SkipWithError("DejaVu Sans Mono is not installed");
        return;
    }
    std::vector<std::string> texts;
    for (const auto& t : rec::texts) texts.push_back(utf8(t.s));
    SDL_Surface* screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 600, 600, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    const SDL_Color white = {255, 255, 255, 0};
    for (auto _ : st)
        for (std::size_t i = 0; i < texts.size(); ++i) {
            SDL_Surface* img = TTF_RenderUTF8_Solid(font, texts[i].c_str(), white);
            if (!img) continue;
            SDL_Rect at = {static_cast<Sint16>(rec::texts[i].x), static_cast<Sint16>(rec::texts[i].y - 13), 0, 0};
            SDL_BlitSurface(img, nullptr, screen, &at);
            SDL_FreeSurface(img);
        }
    SDL_FreeSurface(screen);
    TTF_CloseFont(font);
}

// transparent canvas --------------------------------------------------------

// 1,000 dots on a 600 x 600 canvas that has been copied onto another, once
// with its black pixels transparent and once plain. A keyed copy leaves SDL
// 1.2.15's run-length encoding of the source behind; a dot must not pay for
// it. The canvas is copied once, before the timing: the one decode that the
// first dot after a copy costs (a pass over the canvas) falls in the first
// iteration, so the row gives the cost of a dot, not that of a copy.
void BM_Dots(benchmark::State& st) {
    canvas c(600, 600), target(600, 600);
    for (int i = 0; i < 20; ++i) c << move_to(30 * i, 30 * i) << color(255, 8 * i, 0) << box(25, 25);
    c.set_transparent(st.range(0) != 0);
    target.blitfrom(c, -1, -1, -1, -1, 0, 0);
    int n = 0;
    for (auto _ : st)
        for (int i = 0; i < 1000; ++i, ++n) {
            c << move_to(static_cast<unsigned>(n * 7 % 600), static_cast<unsigned>(n * 13 % 600))
              << color(0, 0, n & 1 ? 255 : 0);
            c.draw_dot();
        }
    benchmark::DoNotOptimize(c.pixel(0, 0));
}

// scale ---------------------------------------------------------------------

std::vector<std::string> items(std::size_t n) {
    std::vector<std::string> v;
    v.reserve(n);
    for (std::size_t i = 0; i < n; ++i) v.push_back("item " + std::to_string(i));
    return v;
}

// The pixels drawn again when the demo's first list scrolls a row, against
// the list's own: the rows it still shows are moved, not drawn.
double scrolled_list_redrawn() {
    std::cout.setstate(std::ios::failbit);
    ListBox list(300, 10, 200, 210, items(100), 7);
    std::cout.clear();
    gout << move_to(0, 0) << color(0, 0, 0) << box(600, 600);
    list.draw();
    gout << refresh;
    const unsigned long long before = gout.stats().filled;
    list.handle({0, 400, 75, btn_wheeldown, 0, ev_mouse});
    gout << move_to(0, 0) << color(0, 0, 0) << box(600, 600);
    list.draw();
    gout << refresh;
    const double redrawn = static_cast<double>(gout.stats().filled - before);
    detail::forget_last_frame();
    return redrawn / (200.0 * 210.0);
}

// The same events at 10^2 and 10^6 items, from the middle of the list, in
// pairs that undo each other so both lists stay where they started; then a draw.
void BM_ListEvents(benchmark::State& st) {
    const std::size_t n = static_cast<std::size_t>(st.range(0));
    std::cout.setstate(std::ios::failbit);
    ListBox list(300, 10, 200, 210, items(n), 7);
    std::cout.clear();
    for (int i = 0; i < 40; ++i) list.handle({key_pgdn, 0, 0, 0, 0, ev_key});
    const event script[] = {
        {key_pgdn, 0, 0, 0, 0, ev_key},
        {key_down, 0, 0, 0, 0, ev_key},
        {0, 400, 75, btn_left, 0, ev_mouse},
        {0, 400, 75, -btn_left, 0, ev_mouse},
        {0, 400, 75, btn_wheeldown, 0, ev_mouse},
        {0, 400, 75, btn_wheelup, 0, ev_mouse},
        {key_up, 0, 0, 0, 0, ev_key},
        {key_pgup, 0, 0, 0, 0, ev_key},
    };
    for (auto _ : st) {
        for (const event& ev : script) list.handle(ev);
        list.draw();
        gout << refresh;
    }
    st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations()) * 8);
}

void BM_ListAdd(benchmark::State& st) {
    const std::size_t n = static_cast<std::size_t>(st.range(0));
    for (auto _ : st) {
        std::cout.setstate(std::ios::failbit);
        ListBox list(300, 10, 200, 210, {}, 7);
        std::cout.clear();
        for (std::size_t i = 0; i < n; ++i) list.addElement("item");
        benchmark::DoNotOptimize(list.getContainerSize());
    }
    st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations()) * static_cast<std::int64_t>(n));
}

// long lists --------------------------------------------------------------
//
// A log viewer's list of 50,000 lines: replaced whole, and filtered by a
// search box, each against the copying it cannot avoid.

// Some 60 bytes a line, longer than a string keeps in itself, so that a copy
// of a line allocates, as a real log's lines do.
const std::vector<std::string>& log_lines() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> v;
        v.reserve(50000);
        char line[96];
        for (int i = 0; i < 50000; ++i) {
            std::snprintf(line, sizeof line, "2024-05-01 %02d:%02d:%02d INFO worker-%d request %d took %d ms",
                          i / 3600 % 24, i / 60 % 60, i % 60, i * 7 % 100, 100000 + i, i * 13 % 900);
            v.emplace_back(line);
        }
        return v;
    }();
    return lines;
}

// Every item replaced, from lines the caller keeps: setItems takes a copy.
void BM_ListReplace(benchmark::State& st) {
    ListBox list(10, 50, 580, 540, log_lines(), 18, ListBox::quiet);
    for (auto _ : st) {
        list.setItems(log_lines());
        benchmark::DoNotOptimize(list.getContainerSize());
    }
}

// The same replacement item by item, as a list without setItems must do.
void BM_ListReplaceByAdd(benchmark::State& st) {
    ListBox list(10, 50, 580, 540, log_lines(), 18, ListBox::quiet);
    for (auto _ : st) {
        list.clear();
        for (const std::string& l : log_lines()) list.addElement(l);
        benchmark::DoNotOptimize(list.getContainerSize());
    }
}

// The baseline: the copy alone, freed at the end as the list frees the items it held.
void BM_CopyLines(benchmark::State& st) {
    for (auto _ : st) {
        std::vector<std::string> copy(log_lines());
        benchmark::DoNotOptimize(copy.data());
    }
}

// The lines that hold term, copied: what any filter does.
std::vector<std::string> matching(const std::string& term) {
    std::vector<std::string> found;
    for (const std::string& l : log_lines())
        if (l.find(term) != std::string::npos) found.push_back(l);
    return found;
}

// One key into a search box over the log, in turn a digit and Backspace, so
// that the filter goes from "worker-1" (5,500 lines) to "worker-12" (500)
// and back: the key handled, the matches moved into the list, and the frame
// of both drawn and shown.
void BM_ListFilter(benchmark::State& st) {
    TextBox search(10, 10, 300, 30, "worker-1");
    ListBox list(10, 50, 580, 540, {}, 18, ListBox::quiet);
    search.handle({0, 20, 20, btn_left, 0, ev_mouse});  // active, as a click makes it
    list.setItems(matching(search.getIncludedText()));
    bool digit = true;
    for (auto _ : st) {
        search.handle({digit ? int{'2'} : int{key_backspace}, 0, 0, 0, 0, ev_key});
        digit = !digit;
        list.setItems(matching(search.getIncludedText()));
        search.draw();
        list.draw();
        gout << refresh;
    }
}

// The baseline: the same scans and copies alone.
void BM_FilterScan(benchmark::State& st) {
    const std::string terms[] = {"worker-12", "worker-1"};
    int turn = 0;
    for (auto _ : st) {
        std::vector<std::string> found = matching(terms[turn]);
        turn ^= 1;
        benchmark::DoNotOptimize(found.data());
    }
}

// widget count --------------------------------------------------------------

void BM_FormFrame(benchmark::State& st) {
    const form f = build(static_cast<int>(st.range(0)));
    for (auto _ : st) draw_whole(f);
}

// event translation ---------------------------------------------------------

constexpr int batch = 100;

SDL_Event sample_key(int i) {
    SDL_Event e{};
    e.key.type = i % 2 ? SDL_KEYUP : SDL_KEYDOWN;
    e.key.state = i % 2 ? SDL_RELEASED : SDL_PRESSED;
    e.key.keysym.sym = i % 3 ? SDLK_a : SDLK_UP;
    e.key.keysym.unicode = i % 2 ? 0 : 0x151;
    return e;
}

void BM_Gin(benchmark::State& st) {
    event ev;
    for (auto _ : st) {
        for (int i = 0; i < batch; ++i) {
            SDL_Event e = sample_key(i);
            SDL_PushEvent(&e);
        }
        for (int i = 0; i < batch; ++i) gin >> ev;
        benchmark::DoNotOptimize(ev);
    }
}

void BM_BareSDL(benchmark::State& st) {
    SDL_Event e;
    for (auto _ : st) {
        for (int i = 0; i < batch; ++i) {
            SDL_Event k = sample_key(i);
            SDL_PushEvent(&k);
        }
        for (int i = 0; i < batch; ++i) SDL_WaitEvent(&e);
        benchmark::DoNotOptimize(e);
    }
}

// reporting -----------------------------------------------------------------

// A run that failed or was skipped: error_occurred up to Google Benchmark 1.7,
// skipped from 1.8 on.
template <typename R>
auto failed(const R& r, int) -> decltype(static_cast<bool>(r.skipped)) {
    return static_cast<bool>(r.skipped);
}
template <typename R>
bool failed(const R& r, long) {
    return r.error_occurred;
}

// Keeps the fastest repetition of every benchmark, in nanoseconds per iteration.
class keep_best : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> best, best_cpu;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || failed(r, 0)) continue;
            const std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
            const double unit = benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e9;
            keep(best, name, r.GetAdjustedRealTime() * unit);
            keep(best_cpu, name, r.GetAdjustedCPUTime() * unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    static void keep(std::map<std::string, double>& m, const std::string& name, double ns) {
        auto it = m.find(name);
        if (it == m.end() || ns < it->second) m[name] = ns;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (!gout.open(600, 600, false)) return 1;
    record_frame();
    const auto before = gout.stats().filled;
    draw_whole(demo());
    const unsigned long long whole_fill = gout.stats().filled - before + glyphs_drawn() * 8 * 17;
    const double far_inserts = static_cast<double>(far_inserts_redrawn()) / 32;
    const double scrolled = scrolled_list_redrawn();

    const auto add = [](const char* name, void (*fn)(benchmark::State&)) {
        return benchmark::RegisterBenchmark(name, fn)->Repetitions(5);
    };
    add("frame", BM_Frame)->MinTime(0.05);
    add("frame_unchanged", BM_FrameUnchanged)->MinTime(0.05);
    add("frame_one_widget", BM_FrameOneWidget)->MinTime(0.05);
    add("frame_floor", BM_FrameFloor)->MinTime(0.05);
    add("frame_memset", BM_FrameMemset)->MinTime(0.05);
    add("window_shown", BM_WindowShown)->MinTime(0.05);
    add("window_memset", BM_WindowMemset)->MinTime(0.05);
    add("convert30", BM_Convert30)->MinTime(0.05);
    add("copy_words", BM_CopyWords)->MinTime(0.05);
    add("text_builtin", BM_TextBuiltin)->MinTime(0.05);
    add("text_ttf", BM_TextTTF)->MinTime(0.05);
    add("dots", BM_Dots)->Arg(0)->Arg(1)->MinTime(0.05);
    add("list_events", BM_ListEvents)->Arg(100)->Arg(1000000)->MinTime(0.05);
    add("list_add", BM_ListAdd)->Arg(1000)->Arg(1000000)->Iterations(1);
    add("list_replace", BM_ListReplace)->MinTime(0.05);
    add("list_replace_by_add", BM_ListReplaceByAdd)->MinTime(0.05);
    add("copy_lines", BM_CopyLines)->MinTime(0.05);
    add("list_filter", BM_ListFilter)->MinTime(0.05);
    add("filter_scan", BM_FilterScan)->MinTime(0.05);
    add("form_frame", BM_FormFrame)->Arg(1)->Arg(10)->Arg(100)->MinTime(0.05);
    add("gin", BM_Gin)->MinTime(0.05);
    add("bare_sdl", BM_BareSDL)->MinTime(0.05);

    benchmark::Initialize(&argc, argv);
    keep_best rep;
    benchmark::RunSpecifiedBenchmarks(&rep);

    const auto t = [&](const std::string& n) {
        const auto it = rep.best.find(n);
        return it == rep.best.end() ? 0.0 : it->second;
    };
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    struct line {
        std::string what;
        double value;
        std::string goal;
        bool met;
    };
    const double frame_floor = ratio(t("frame"), t("frame_floor"));
    const double ttf = ratio(t("text_ttf"), t("text_builtin"));
    const double scale = ratio(t("list_events/1000000"), t("list_events/100"));
    const double add_scale = ratio(t("list_add/1000000") / 1e6, t("list_add/1000") / 1e3);
    const double replace = ratio(t("list_replace"), t("copy_lines"));
    const double filter = ratio(t("list_filter"), t("filter_scan"));
    const double per10 = ratio(t("form_frame/10") / 110, t("form_frame/1") / 11);
    const double per100 = ratio(t("form_frame/100") / 1100, t("form_frame/1") / 11);
    const double events = ratio(t("gin"), t("bare_sdl"));
    const double memset_ratio = ratio(t("frame"), t("frame_memset"));
    const double unchanged = ratio(t("frame_unchanged"), t("gin") / batch);
    const double one_widget = ratio(t("frame_one_widget"), t("frame"));
    const double dots = ratio(t("dots/1"), t("dots/0"));
    const auto cpu = [&](const std::string& n) {
        const auto it = rep.best_cpu.find(n);
        return it == rep.best_cpu.end() ? 0.0 : it->second;
    };
    const double shown = ratio(cpu("window_shown"), cpu("window_memset"));
    char driver[32] = "none";
    SDL_VideoDriverName(driver, sizeof driver);
    const std::vector<line> lines = {
        {"demo frame drawn whole / its floor", frame_floor, "<= 1.2", frame_floor <= 1.2},
        {"demo frame drawn whole / memset of its words", memset_ratio, "<= 2", memset_ratio <= 2},
        {std::string("window changed everywhere, shown (") + driver + ") / memset", shown, "<= 2", shown <= 2},
        {"unchanged frame / one event's gin >> ev", unchanged, "(record)", true},
        {"one widget changed / demo frame", one_widget, "(record)", true},
        {"2 boxes 1,000 commands apart: pixels redrawn / 32", far_inserts, "<= 1", far_inserts <= 1},
        {"list scrolled a row: pixels drawn again / the list's", scrolled, "<= 0.3", scrolled <= 0.3},
        {"10-bit window: conversion / memcpy of words", ratio(t("convert30"), t("copy_words")), "(record)", true},
        {"1,000 dots, transparent canvas / plain canvas", dots, "<= 1.5", dots <= 1.5},
        {"SDL_ttf text / built-in text", ttf, ">= 10", ttf >= 10},
        {"list event+draw, 10^6 / 10^2 items", scale, "<= 1.1", scale <= 1.1},
        {"addElement per item, 10^6 / 10^3 items", add_scale, "O(1): <= 2", add_scale <= 2},
        {"50,000 items replaced by setItems / copied", replace, "<= 3", replace <= 3},
        {"the same by clear + addElement / setItems", ratio(t("list_replace_by_add"), t("list_replace")), "(record)",
         true},
        {"filter key over 50,000 lines + frame / scan + copy", filter, "<= 3", filter <= 3},
        {"frame per widget, 110 / 11 widgets", per10, "linear: ~1", per10 <= 1.3},
        {"frame per widget, 1100 / 11 widgets", per100, "linear: ~1", per100 <= 1.3},
        {"gin >> ev / SDL_PushEvent + SDL_WaitEvent", events, "<= 1.2", events <= 1.2},
    };
    std::printf(
        "\n%zu boxes and %zu glyphs in a demo frame, %zu words written; the frame drawn whole fills %llu of them\n\n",
        rec::fills.size(), glyphs_drawn(), words_written(), whole_fill);
    std::printf("| %-52s | %7s | %-10s | %-4s |\n", "ratio", "value", "goal", "met");
    std::printf("|%s|%s|%s|%s|\n", std::string(54, '-').c_str(), std::string(9, '-').c_str(),
                std::string(12, '-').c_str(), std::string(6, '-').c_str());
    for (const line& l : lines)
        std::printf("| %-52s | %7.2f | %-10s | %-4s |\n", l.what.c_str(), l.value, l.goal.c_str(),
                    l.met ? "yes" : "no");
    return 0;
}
