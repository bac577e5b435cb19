// The log viewer driven as a user would: a search typed, changed and cut,
// the list picked from with the keys and the mouse. A session ends its
// process's input, so each runs in a child process of its own, ended by the
// window's close queued behind its script. What the program prints at the
// end is the search text and the line selected. The lines expected are
// written out from the log's rule: line n is numbered n and stamped
// 08:00:00 + n seconds; every 7th is an ERROR, of the others every 3rd a
// WARN and the rest INFO; the component is net, disk, ui, db by n mod 4.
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

// The log viewer ends only by the window's close.
std::string session(const std::function<void()>& script, const FrameCheck& frame = nullptr) {
    return extest::session(script, false, frame);
}

std::string printed(const std::string& search, const std::string& selected) {
    return "search: \"" + search + "\"\nselected: " + selected + "\n";
}

void keys(const std::vector<int>& codes) {
    for (int code : codes) kit::key(code);
}
const int ctrl_a = 1, ctrl_v = 22, ctrl_x = 24;

// The layout, as the example builds it.
const int list_x = 100, list_y0 = 50, list_right = 469;  // the list's rows, 30 pixels each, and its last column
const int count_x0 = 320, count_y0 = 10, count_x1 = 479, count_y1 = 45, count_x = 322, count_baseline = 30;
const std::uint32_t red = 0xFF0000;

// "" when the count shows `text` in white and nothing else.
std::string count_shows(const std::string& text) {
    return text_drawn_as(count_x0, count_y0, count_x1, count_y1, count_x, count_baseline, text, black)
               ? ""
               : said("the count does not show \"" + text + "\"");
}

struct Case {
    const char* what;
    std::function<void()> script;
    std::string printed;
    std::string count;  // what the count shows at the end, in white; empty: "no line matches", in red
};

TEST(LogViewerExample, EverySearchShowsItsLinesAndTheirCount) {
    const std::string first = "00001 08:00:01 INFO  disk request 37 took 1 ms";
    const Case cases[] = {
        {"nothing typed: every line, the first selected", [] {}, printed("", first), "50000 lines"},
        {"Tab and End: the last line",
         [] {
             keys({key_tab, key_end});
         },
         printed("", "50000 21:53:20 INFO  net  request 0 took 0 ms"), "50000 lines"},
        {"a click on the third row", [] { kit::click(list_x, list_y0 + 2 * 30 + 15); },
         printed("", "00003 08:00:03 WARN  db   request 111 took 3 ms"), "50000 lines"},
        {"ERROR: every 7th line, End the last of them",
         [] {
             kit::type("ERROR");
             keys({key_tab, key_end});
         },
         printed("ERROR", "49994 21:53:14 ERROR ui   connection to 10.0.74.6 reset by peer, retrying in 5 s"),
         "7142 found"},
        {"WARN: a page down and one more from the first, the 17th",
         [] {
             kit::type("WARN");
             keys({key_tab, key_pgdn, key_down});  // 3 6 9 12 15 18 24 27 30 33 36 39 45 48 51 54 57
         },
         printed("WARN", "00057 08:00:57 WARN  disk request 109 took 57 ms"), "14286 found"},
        {"a line's number finds that line alone", [] { kit::type("00042"); },
         printed("00042", "00042 08:00:42 ERROR ui   connection to 10.0.42.38 reset by peer, retrying in 5 s"),
         "1 found"},
        {"Backspace and Delete widen the search: 004 is in 200 line numbers, 49004 the last",
         [] {
             kit::type("00042");
             keys({key_backspace, key_home, key_delete, key_tab, key_end});
         },
         printed("004", "49004 21:36:44 INFO  net  request 148 took 4 ms"), "200 found"},
        {"no line matches: the list empty, the count red", [] { kit::type("zzz"); }, printed("zzz", "none"), ""},
        {"the search cut shows every line again",
         [] {
             kit::type("ERROR");
             keys({ctrl_a, ctrl_x, key_tab, key_end});
         },
         printed("", "50000 21:53:20 INFO  net  request 0 took 0 ms"), "50000 lines"},
        {"the search cut and pasted back finds the same lines",
         [] {
             kit::type("ERROR");
             keys({ctrl_a, ctrl_x, ctrl_v});
         },
         printed("ERROR", "00007 08:00:07 ERROR db   connection to 10.0.7.49 reset by peer, retrying in 5 s"),
         "7142 found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FrameCheck frame = [&c] {
            if (!c.count.empty()) return count_shows(c.count);
            if (!has_colour(count_x0, count_y0, count_x1, count_y1, red)) return said("the count is not red");
            if (has_colour(count_x0, count_y0, count_x1, count_y1, white)) return said("the count has white in it");
            return std::string();
        };
        EXPECT_EQ(session(c.script, frame), c.printed);
    }
}

TEST(LogViewerExample, ASearchLeavesTheFrameOfItsGolden) {
    const auto script = [] {
        kit::type("ERROR");
        keys({key_tab, key_pgdn, key_pgdn, key_up});  // the 30th error, line 210; the view follows
    };
    const FrameCheck frame = [] {
        std::string r = said(kit::compare(gout, GOLDEN_DIR "/log_viewer.bmp"));
        // the errors are longer than the list: their rows end inside its frame
        r += said(kit::area_mismatch(gout, list_right + 1, list_y0, 479, 519, black));
        return r + count_shows("7142 found");
    };
    EXPECT_EQ(session(script, frame),
              printed("ERROR", "00210 08:03:30 ERROR ui   connection to 10.0.210.190 reset by peer, retrying in 5 s"));
}

}  // namespace
