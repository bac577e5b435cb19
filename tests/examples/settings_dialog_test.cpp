// The settings dialog driven as a user would, with the mouse and without it.
// A session ends its process's input, so each runs in a child process of its
// own: the script is queued, then the window's close behind it, and the
// program runs. OK and Cancel end it through the form's stop, which leaves
// the close unread; input that has ended when the program returns means that
// the close ended it instead. What the program prints at the end is the
// settings in force.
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

// What the program prints for these settings; the name as UTF-8.
std::string printed(const std::string& name_utf8, int font = 12, bool sounds = true, int cache = 64, bool log = false) {
    const auto onOff = [](bool on) { return std::string(on ? "on" : "off"); };
    return "name: " + name_utf8 + "\nfont size: " + std::to_string(font) + "\nsounds: " + onOff(sounds) +
           "\ncache: " + std::to_string(cache) + " MB\nlog file: " + onOff(log) + "\n";
}
const std::string start_name = "R\xC3\xA9ka";  // Réka, as the dialog starts

// The layout, as the example builds it: a point strictly inside each widget.
const int font_up_x = 202, font_up_y = 62;
const int sounds_x = 140, sounds_y = 110, advanced_x = 140, advanced_y = 145;
const int cache_up_x = 202, cache_up_y = 182, log_file_x = 140, log_file_y = 230;
const int apply_x = 170, ok_x = 260, cancel_x = 355, buttons_y = 290;
// Apply's rectangle, and the rows the advanced section takes.
const int apply_x0 = 130, apply_y0 = 275, apply_x1 = 209, apply_y1 = 304;
const int section_y0 = 171, section_y1 = 250;
const std::uint32_t grey = 0x808080;  // white, greyed

void keys(const std::vector<int>& codes) {
    for (int code : codes) kit::key(code);
}
void with_shift(const std::vector<int>& codes) {
    kit::key_press(key_lshift);
    keys(codes);
    kit::key_release(key_lshift);
}
const int ctrl_a = 1, ctrl_c = 3, ctrl_v = 22, ctrl_x = 24;

struct Case {
    const char* what;
    std::function<void()> script;
    std::string printed;
    bool ends_by_stop = true;
};

TEST(SettingsDialogExample, EverySessionEndsWithTheSettingsInForce) {
    const Case cases[] = {
        {"Cancel at once", [] { kit::click(cancel_x, buttons_y); }, printed(start_name)},
        {"OK at once", [] { kit::click(ok_x, buttons_y); }, printed(start_name)},
        {"letters typed into the name, beyond ASCII too, and OK",
         [] {
             kit::type(from_utf8("ő"));
             kit::click(ok_x, buttons_y);
         },
         printed(start_name + "\xC5\x91")},
        {"a new name and Cancel",
         [] {
             kit::type("x");
             kit::click(cancel_x, buttons_y);
         },
         printed(start_name)},
        {"the window's close applies nothing",
         [] {
             kit::type("x");
             kit::click(font_up_x, font_up_y);
         },
         printed(start_name), false},
        {"Apply puts the changes in force, later ones go with Cancel",
         [] {
             kit::click(font_up_x, font_up_y);
             kit::click(apply_x, buttons_y);
             kit::click(sounds_x, sounds_y);
             kit::click(cancel_x, buttons_y);
         },
         printed(start_name, 13)},
        {"a click on the greyed Apply is a miss: the focus stays on the name, Tab goes on from there",
         [] {
             kit::click(apply_x, buttons_y);
             keys({key_tab, key_up});  // the font size 13
             kit::click(ok_x, buttons_y);
         },
         printed(start_name, 13)},
        {"Tab passes over the greyed Apply and the hidden section to OK",
         [] {
             keys({key_tab, key_tab, key_tab, key_tab, key_enter});
         },
         printed(start_name)},
        {"once a field differs Apply is a Tab stop; Enter applies, and the keys go on to OK",
         [] {
             keys({key_tab, key_up, key_tab, key_tab, key_tab, key_enter});  // the font size 13; Apply
             keys({key_tab, key_enter});                                     // from OK to Cancel
         },
         printed(start_name, 13)},
        {"a field changed back greys Apply again",
         [] {
             kit::type("z");
             keys({key_backspace, key_tab, key_tab, key_tab, key_tab, key_enter});  // on OK, not Apply
         },
         printed(start_name)},
        {"the section's widgets take clicks only while it shows",
         [] {
             kit::click(cache_up_x, cache_up_y);  // hidden: nothing
             kit::click(advanced_x, advanced_y);
             kit::click(cache_up_x, cache_up_y);
             kit::click(cache_up_x, cache_up_y);
             kit::click(log_file_x, log_file_y);
             kit::click(ok_x, buttons_y);
         },
         printed(start_name, 12, true, 66, true)},
        {"hidden again, the section keeps its values and Tab passes over it",
         [] {
             kit::click(advanced_x, advanced_y);
             kit::click(cache_up_x, cache_up_y);
             kit::click(advanced_x, advanced_y);
             keys({key_tab, key_enter, key_enter});  // Apply, then OK
         },
         printed(start_name, 12, true, 65)},
        {"Tab visits the section while it shows, from the keyboard alone",
         [] {
             keys({key_tab, key_tab, key_tab, key_space});  // Advanced ticked
             keys({key_tab, key_up, key_tab, key_space});   // the cache 65, the log file on
             keys({key_tab, key_tab, key_enter});           // past Apply to OK
         },
         printed(start_name, 12, true, 65, true)},
        {"Shift+Tab goes back from the name to Cancel",
         [] {
             kit::type("w");
             with_shift({key_tab});
             kit::key(key_enter);
         },
         printed(start_name)},
        // Without an X window the clipboard is the program's own, so what the
        // field copies is what it pastes; the X clipboard shared with other
        // programs has its own end-to-end test.
        {"the name copied and pasted after itself",
         [] {
             keys({ctrl_a, ctrl_c, key_end, ctrl_v});
             kit::click(ok_x, buttons_y);
         },
         printed(start_name + start_name)},
        {"a paste is cut at the maximum length of 24",
         [] {
             kit::type("x");
             keys({ctrl_a, ctrl_c, key_end, ctrl_v, ctrl_v, ctrl_v, ctrl_v});  // 5 + 4 x 5 = 25
             kit::click(ok_x, buttons_y);
         },
         printed(start_name + "x" + start_name + "x" + start_name + "x" + start_name + "x" + start_name)},
        {"cut and pasted at the start",
         [] {
             with_shift({key_left, key_left});  // "ka"
             keys({ctrl_x, key_home, ctrl_v});
             kit::click(ok_x, buttons_y);
         },
         printed("kaR\xC3\xA9")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(session(c.script, c.ends_by_stop), c.printed);
    }
}

// "" when Apply is drawn greyed (grey caption and frame, nothing white), or
// enabled (white, nothing grey).
std::string apply_drawn(bool enabled) {
    const bool white_seen = has_colour(apply_x0, apply_y0, apply_x1, apply_y1, white);
    const bool grey_seen = has_colour(apply_x0, apply_y0, apply_x1, apply_y1, grey);
    if (enabled && (!white_seen || grey_seen)) return said("Apply is not drawn enabled");
    if (!enabled && (white_seen || !grey_seen)) return said("Apply is not drawn greyed");
    return "";
}

TEST(SettingsDialogExample, TheFirstFrameHasApplyGreyedAndTheSectionHidden) {
    // Nothing but the window's close: what is left in the window is the frame run drew first.
    const FrameCheck frame = [] {
        std::string r = said(kit::compare(gout, GOLDEN_DIR "/settings_dialog.bmp"));
        r += apply_drawn(false);
        r += said(kit::area_mismatch(gout, 0, section_y0, 419, section_y1, black));
        return r;
    };
    EXPECT_EQ(session([] {}, false, frame), printed(start_name));
}

TEST(SettingsDialogExample, ASessionWithTheSectionShownLeavesTheFrameOfItsGolden) {
    const auto script = [] {
        kit::click(advanced_x, advanced_y);
        kit::click(cache_up_x, cache_up_y);
        kit::click(log_file_x, log_file_y);
        kit::click(200, 30);  // the name field, its caret at the click
        kit::type("!");
    };
    const FrameCheck frame = [] {
        std::string r = said(kit::compare(gout, GOLDEN_DIR "/settings_dialog_advanced.bmp"));
        r += apply_drawn(true);
        if (!has_colour(130, section_y0, 419, section_y1, white)) r += said("the section does not show");
        return r;
    };
    EXPECT_EQ(session(script, false, frame), printed(start_name));
}

}  // namespace
