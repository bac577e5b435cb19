// Heap allocations counted with a replaced global operator new: none per
// event in the event source, and in a pass of the demo's loop only the
// copies of texts too long for std::string's own buffer in the frame it
// shows, at most (none when it shows none), plus the one new vector of the
// view when a list box scrolls.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "allocation_count.hpp"
#include "demo_form.hpp"
#include "graphics.hpp"
#include "support.hpp"

using namespace genv;
using sdlev::button;
using sdlev::key;
using sdlev::motion;

namespace {

TEST(Allocations, NoneWhileWaitingForEvents) {
    std::vector<SDL_Event> in = {
        key(SDL_KEYDOWN, SDLK_a, 'a'),
        key(SDL_KEYUP, SDLK_a, 0),
        key(SDL_KEYDOWN, SDLK_WORLD_85, 0x151),
        key(SDL_KEYDOWN, SDLK_UP, 0),
        key(SDL_KEYDOWN, SDLK_F1, 0),
        key(SDL_KEYDOWN, SDLK_UNKNOWN, 0),
        motion(5, 6, 0),
        button(SDL_MOUSEBUTTONDOWN, 1, 5, 6),
        button(SDL_MOUSEBUTTONUP, 4, 5, 6),
    };
    SDL_Event user{};
    user.user.type = SDL_USEREVENT;
    in.push_back(user);
    event ev;
    long events = 0;
    // warm up: the first wait may set things up once
    SDL_PushEvent(&in[0]);
    gin >> ev;
    const long before = support::allocation_count();
    for (int round = 0; round < 50; ++round) {
        for (SDL_Event& e : in) ASSERT_EQ(SDL_PushEvent(&e), 0);
        for (std::size_t i = 1; i < in.size(); ++i) {  // the unknown key is dropped
            gin >> ev;
            ++events;
        }
    }
    const long used = support::allocation_count() - before;
    RecordProperty("events", static_cast<int>(events));
    EXPECT_EQ(used, 0) << "allocations while waiting for " << events << " events";
}

class DemoPass : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kit::open_window(600, 600));
        std::cout.setstate(std::ios::failbit);
        if (w.empty()) buildForm(w, num1, num2, list1, list2);
        std::cout.clear();
    }
    // Allocations made by one pass, less the copies of long texts, which
    // the window's record of the frame the pass showed names.
    long pass(const event& ev, long* texts = nullptr, bool* shown = nullptr) {
        const unsigned long frames = gout.stats().frames;
        const long before = support::allocation_count();
        loopPass(ev, w, focus, num1, num2, list1, list2);
        const long used = support::allocation_count() - before;
        long long_texts = 0;
        if (gout.stats().frames != frames)
            for (const groutput::drawn& d : gout.last_frame())
                if (d.kind == groutput::drawn::text && d.str.size() > std::string().capacity()) ++long_texts;
        if (texts) *texts = long_texts;
        if (shown) *shown = gout.stats().frames != frames;
        return used - long_texts;
    }
    // Widgets live as long as the program, as in the demo: the list is never
    // destroyed, so they stay reachable to the end.
    static inline std::vector<Widget*>& w = *new std::vector<Widget*>;
    static inline NumericUpDown *num1 = nullptr, *num2 = nullptr;
    static inline ListBox *list1 = nullptr, *list2 = nullptr;
    int focus = -1;
};

TEST_F(DemoPass, OnlyLongTextsAllocate) {
    struct row {
        const char* what;
        event ev;
        long view;   // the list's new view
        bool frame;  // the second pass shows a frame: it changes a look
    } rows[] = {
        {"motion over nothing", {0, 590, 590, 0, 0, ev_mouse}, 0, false},
        {"motion over the text box", {0, 50, 60, 0, 0, ev_mouse}, 0, false},
        {"a typed letter", {'x', 0, 0, 0, 0, ev_key}, 0, false},
        {"motion over the first spinner", {0, 40, 100, 0, 0, ev_mouse}, 0, false},
        {"up arrow to the spinner", {key_up, 0, 0, 0, 0, ev_key}, 0, true},
        {"page up to the spinner", {key_pgup, 0, 0, 0, 0, ev_key}, 0, true},
        {"motion over the first list", {0, 400, 100, 0, 0, ev_mouse}, 0, false},
        {"wheel down on the list", {0, 400, 100, btn_wheeldown, 0, ev_mouse}, 1, true},
        {"down arrow to the list", {key_down, 0, 0, 0, 0, ev_key}, 0, true},
        {"a timer event", {0, 0, 0, 0, 1234, ev_timer}, 0, false},
    };
    for (const auto& r : rows) {
        pass(r.ev);  // the first of a kind may warm something up
        long texts = 0;
        bool shown = false;
        const long extra = pass(r.ev, &texts, &shown);
        RecordProperty(r.what, static_cast<int>(extra + texts));
        std::printf("%-32s %ld allocations, %ld of them for long texts%s\n", r.what, extra + texts, texts,
                    shown ? "" : ", no frame");
        // a kept drawing copies its long texts into room the window already has
        EXPECT_LE(extra, r.view) << r.what << ": allocations beyond the " << texts << " long texts";
        EXPECT_GE(extra + texts, r.view) << r.what << ": the list's new view";
        EXPECT_EQ(shown, r.frame) << r.what;
        if (shown) {
            EXPECT_GT(texts, 0) << r.what << ": the form's captions are long texts";
        }
    }
}

}  // namespace
