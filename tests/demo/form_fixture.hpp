// The real demo form on the dummy screen, driven one loop pass at a time.
//
// Building and scripting stay apart: SetUp builds the form (and checks the
// "75" its two list boxes print), a test sends events through loopPass and
// then looks at the public widget operations, the pixels of gout and what
// was printed. Colours, pixel checks and events are the test kit's.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo_form.hpp"
#include "form_facts.hpp"
#include "graphics.hpp"
#include "listbox.hpp"
#include "numericupdown.hpp"
#include "support.hpp"
#include "textbox.hpp"
#include "widget.hpp"

namespace demotest {

// Index of each focusable widget in the form's list.
enum slot { no_focus = -1, text_box = 1, spin1 = 2, spin2 = 3, days = 6, names = 7, add_button = 8, del_button = 10 };

inline genv::event mouse(point p, int button) { return kit::mouse_event(p.x, p.y, button); }
inline genv::event motion(point p) { return mouse(p, 0); }
inline genv::event press(point p, int button = genv::btn_left) { return mouse(p, button); }
inline genv::event release(point p, int button = genv::btn_left) { return mouse(p, -button); }
inline genv::event key(int code) { return kit::key_event(code); }

inline std::vector<std::string> items(ListBox* list) {
    std::vector<std::string> out;
    for (unsigned int i = 0; i < list->getContainerSize(); ++i) out.push_back(list->getContainerElement(i));
    return out;
}

using kit::black;
using kit::chevron;
using kit::hex;
using kit::pressed_red;
using kit::selected_red;
using kit::white;
using support::pixel_is;

class DemoForm : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(kit::open_window(600, 600)); }

    void SetUp() override { build(); }

    // A fresh form on a screen painted black, with no focus and nothing printed yet.
    void build() {
        w.clear();
        focus = -1;
        printed.clear();
        // Paint the screen over, so nothing a previous test drew can pass for this form's pixels.
        kit::fill(genv::gout, black);
        kit::capture_stdout out;
        buildForm(w, num1, num2, list1, list2);
        const std::string printed = out.stop();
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
        kit::capture_stdout out;
        for (const genv::event& ev : events) loopPass(ev, w, focus, num1, num2, list1, list2);
        printed += out.stop();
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
