// The keyboard example driven without a mouse. A session ends its process's
// input, so each runs in a child process of its own: the script is queued,
// then the window's close behind it, and the program runs. Escape and Close
// end it through the form's stop, which leaves the close unread; input that
// has ended when the program returns means that the close ended it instead.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "run_example.hpp"
#include "support.hpp"

using namespace support;
using namespace genv;

namespace {

using extest::FrameCheck;
using extest::said;
using extest::session;

void keys(const std::vector<int>& codes) {
    for (int code : codes) kit::key(code);
}

void shift_tab() {
    kit::key_press(key_lshift);
    kit::key(key_tab);
    kit::key_release(key_lshift);
}

// The layout, as the example builds it.
const int send_x = 330, send_y = 100, close_x = 330, close_y = 140, list_x = 100, list_y = 150;
const char* const list_row_printed = "5\n";  // the list box's rows in view, as its constructor writes them

struct Case {
    const char* what;
    std::function<void()> script;
    const char* printed;  // after the list box's number
};

TEST(KeyboardFormExample, EveryWayToSendAndToEnd) {
    const Case cases[] = {
        {"Escape in the message box ends it", [] { kit::key(key_escape); }, ""},
        {"Escape on the list",
         [] {
             keys({key_tab, key_escape});
         },
         ""},
        {"Escape on Send",
         [] {
             keys({key_tab, key_tab, key_escape});
         },
         ""},
        {"Enter on Close, Shift+Tab going round to it",
         [] {
             shift_tab();
             kit::key(key_enter);
         },
         ""},
        {"Enter on Send sends to the name selected at the start",
         [] {
             kit::type("hi");
             keys({key_tab, key_tab, key_enter, key_escape});
         },
         "Anna: hi\n"},
        {"the list keys pick the name; after a send the box has the focus again",
         [] {
             kit::type("a");
             keys({key_tab, key_end, key_tab, key_enter});  // Laci, the last
             kit::type("b");
             // Home 0, a page (five rows) down 5 and 10, Up 9, a page up 4
             keys({key_tab, key_home, key_pgdn, key_pgdn, key_up, key_pgup, key_tab, key_enter, key_escape});
         },
         "Laci: a\nEmese: b\n"},
        {"Send with nothing typed sends nothing and gives the box the focus",
         [] {
             keys({key_tab, key_tab, key_enter});
             kit::type("x");
             keys({key_tab, key_tab, key_enter, key_escape});
         },
         "Anna: x\n"},
        {"the pointer passing over the list and Send leaves the focus in the box",
         [] {
             kit::type("a");
             kit::move(list_x, list_y);
             kit::move(send_x, send_y);
             kit::type("b");
             keys({key_tab, key_tab, key_enter, key_escape});
         },
         "Anna: ab\n"},
        {"a press on Send dragged off it sends nothing",
         [] {
             kit::type("z");
             kit::press(send_x, send_y);
             kit::move(list_x, list_y);
             kit::release(list_x, list_y);
             kit::key(key_escape);  // the press gave Send the focus
         },
         ""},
        {"a click on Close ends it", [] { kit::click(close_x, close_y); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(session(c.script), list_row_printed + std::string(c.printed));
    }
}

// "" when the message box shows the text, its caret included, and nothing else inside the focus marker.
std::string message_box_shows(const std::string& text) {
    return text_drawn_as(22, 27, 377, 52, 22, 45, text, black) ? ""
                                                               : said("the message box does not show \"" + text + "\"");
}

TEST(KeyboardFormExample, TheFirstFrameHasTheCaretAndTheMarkerInTheMessageBox) {
    // Nothing but the window's close: what is left in the window is the frame run drew first.
    EXPECT_EQ(session([] {}, false,
                      [] {
                          return said(kit::area_mismatch(gout, 21, 26, 378, 26, pressed_red)) +
                                 said(kit::area_mismatch(gout, 21, 26, 21, 53, pressed_red)) + message_box_shows("|");
                      }),
              list_row_printed);
}

TEST(KeyboardFormExample, AWholeSessionLeavesTheFrameOfItsGolden) {
    const auto script = [] {
        kit::type("hello");
        keys({key_tab, key_end, key_pgup, key_up, key_tab, key_enter});  // 11, a page up 6, 5
        kit::type("bye");                                                // typed, not sent
        kit::key(key_escape);
    };
    const FrameCheck frame = [] {
        std::string r = said(kit::compare(gout, GOLDEN_DIR "/keyboard_form.bmp"));
        // what the golden shows, said once more in words
        r += said(kit::area_mismatch(gout, 21, 26, 378, 26, pressed_red));  // the marker on the box
        r += said(kit::pixel_mismatch(gout, 291, 86, black));               // and not on Send
        if (!text_drawn_as(21, 86, 259, 113, 22, 105, "Feri", selected_red)) r += said("Feri is not in the top row");
        return r + message_box_shows("bye|");
    };
    EXPECT_EQ(session(script, true, frame), list_row_printed + std::string("Feri: hello\n"));
}

}  // namespace
