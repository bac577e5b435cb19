// The real demo form on the dummy screen, driven one loop pass at a time.
//
// Building and scripting stay apart: SetUp builds the form (and checks the
// "75" its two list boxes print), a test sends events through loopPass and
// then looks at the public widget operations, the pixels of gout and what
// was printed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "demo_form.hpp"
#include "form_facts.hpp"
#include "graphics.hpp"
#include "listbox.hpp"
#include "numericupdown.hpp"
#include "textbox.hpp"
#include "widget.hpp"

namespace demotest {

// Index of each focusable widget in the form's list.
enum slot { no_focus = -1, text_box = 1, spin1 = 2, spin2 = 3, days = 6, names = 7, add_button = 8, del_button = 10 };

inline genv::event mouse(point p, int button) { return genv::event{0, p.x, p.y, button, 0, genv::ev_mouse}; }
inline genv::event motion(point p) { return mouse(p, 0); }
inline genv::event press(point p, int button = genv::btn_left) { return mouse(p, button); }
inline genv::event release(point p, int button = genv::btn_left) { return mouse(p, -button); }
inline genv::event key(int code) { return genv::event{code, 0, 0, 0, 0, genv::ev_key}; }

inline std::vector<std::string> items(ListBox* list) {
    std::vector<std::string> out;
    for (unsigned int i = 0; i < list->getContainerSize(); ++i) out.push_back(list->getContainerElement(i));
    return out;
}

inline std::string hex(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%06X", static_cast<unsigned>(v));
    return buf;
}

// The colour of gout at (x, y), compared without the unused top byte.
inline ::testing::AssertionResult pixel_is(int x, int y, std::uint32_t want) {
    const std::uint32_t got = genv::gout.pixel(x, y) & 0xFFFFFF;
    if (got == want) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << x << ", " << y << ") expected " << hex(want) << ", got "
                                         << hex(got);
}

constexpr std::uint32_t white = 0xFFFFFF, black = 0x000000, chevron = 0xFAFAFA, row_red = 0xFA0000,
                        pressed_red = 0xFF0000;

class DemoForm : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(genv::gout.open(600, 600, false)); }

    void SetUp() override { build(); }

    // A fresh form on a screen painted black, with no focus and nothing printed yet.
    void build() {
        w.clear();
        focus = -1;
        printed.clear();
        // Paint the screen over, so nothing a previous test drew can pass for this form's pixels.
        genv::gout << genv::move_to(0, 0) << genv::color(0, 0, 0) << genv::box(600, 600);
        ::testing::internal::CaptureStdout();
        buildForm(w, num1, num2, list1, list2);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        ASSERT_EQ(printed, "75") << "the list boxes print their rows in view at construction";
        // Like the program, a test never deletes its widgets; they stay
        // reachable to the end of the run.
        static std::vector<Widget*>* const kept = new std::vector<Widget*>;
        kept->insert(kept->end(), w.begin(), w.end());
        ASSERT_EQ(w.size(), 11u);
        entry = dynamic_cast<TextBox*>(w[text_box]);
        ASSERT_NE(entry, nullptr) << "widget 1 is the text box";
    }

    // One loop pass per event, recording what they print.
    void send(std::initializer_list<genv::event> events) {
        ::testing::internal::CaptureStdout();
        for (const genv::event& ev : events) loopPass(ev, w, focus, num1, num2, list1, list2);
        printed += ::testing::internal::GetCapturedStdout();
    }
    void send(const genv::event& ev) { send({ev}); }
    void click(point p, int times = 1) {
        for (int i = 0; i < times; ++i) send({motion(p), press(p), release(p)});
    }
    void type(int code, int times = 1) {
        for (int i = 0; i < times; ++i) send({key(code), key(-code)});
    }

    std::vector<Widget*> w;
    NumericUpDown* num1 = nullptr;
    NumericUpDown* num2 = nullptr;
    ListBox* list1 = nullptr;
    ListBox* list2 = nullptr;
    TextBox* entry = nullptr;
    int focus = -1;
    std::string printed;  // standard output of the passes sent so far
};

}  // namespace demotest
