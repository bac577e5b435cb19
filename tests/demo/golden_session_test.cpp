// A whole session of the demo, driven through SDL's event queue as a person
// would drive it (motions, clicks, drags, the wheel, typing, Tab, Shift, Enter,
// Escape, the arrows and page keys, timer ticks, F1), with the window's frame
// after every loop pass compared with golden frames. The demo's loop pass is
// the form's pass with every option off, so this shows that nothing a
// program can switch on moves a pixel while it is off.
//
// The goldens are one file of frames, each coded against the frame before
// (runs of unchanged pixels and runs of one colour), which keeps a few
// hundred 600 x 600 frames small. VELORINTH_UPDATE_GOLDEN=1 rewrites it, as
// the test kit does for its BMP goldens; a frame that differs is written out
// as a BMP beside a diff image by the kit's compare.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "demo_form.hpp"
#include "graphics.hpp"
#include "support.hpp"
#include "widget.hpp"

using namespace genv;

namespace {

constexpr int side = 600;
using frame = std::vector<std::uint32_t>;  // 0xRRGGBB, row after row

frame grab() {
    frame f(side * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) f[y * side + x] = kit::at(gout, x, y);
    return f;
}

canvas as_canvas(const frame& f) {
    canvas c(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const std::uint32_t p = f[y * side + x];
            c << move_to(x, y) << color(p >> 16, (p >> 8) & 0xFF, p & 0xFF) << box(1, 1);
        }
    return c;
}

// ---- The frames file -----------------------------------------------------
//
// "velorinth frames\n", then "<width> <height> <count>\n", then each frame as
// runs that cover it in row order. A run is a varint (n << 2 | kind) for n
// pixels: kind 0 keeps the pixels of the frame before (black before the
// first), kind 1 is one colour given by its place in the list of colours met
// so far (a varint follows), kind 2 a colour not met before (three bytes
// R, G, B follow), which joins the list.

void put_varint(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out += static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
}

bool get_varint(const std::string& in, std::size_t& at, std::uint64_t& v) {
    v = 0;
    for (int shift = 0; at < in.size() && shift < 64; shift += 7) {
        const auto b = static_cast<unsigned char>(in[at++]);
        v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) return true;
    }
    return false;
}

std::string encode(const std::vector<frame>& frames) {
    std::string out = "velorinth frames\n" + std::to_string(side) + " " + std::to_string(side) + " " +
                      std::to_string(frames.size()) + "\n";
    std::vector<std::uint32_t> colours;
    std::map<std::uint32_t, std::size_t> place;
    frame before(side * side, 0);
    for (const frame& f : frames) {
        for (std::size_t p = 0; p < f.size();) {
            std::size_t q = p;
            if (f[p] == before[p]) {
                while (q < f.size() && f[q] == before[q]) ++q;
                put_varint(out, (q - p) << 2);
            } else {
                const std::uint32_t c = f[p];
                while (q < f.size() && f[q] == c && f[q] != before[q]) ++q;
                const auto known = place.find(c);
                if (known != place.end()) {
                    put_varint(out, (q - p) << 2 | 1);
                    put_varint(out, known->second);
                } else {
                    put_varint(out, (q - p) << 2 | 2);
                    out += static_cast<char>(c >> 16);
                    out += static_cast<char>((c >> 8) & 0xFF);
                    out += static_cast<char>(c & 0xFF);
                    place[c] = colours.size();
                    colours.push_back(c);
                }
            }
            p = q;
        }
        before = f;
    }
    return out;
}

// "" and the frames, or what is wrong with the file.
std::string decode(const std::string& in, std::vector<frame>& frames) {
    const std::string magic = "velorinth frames\n";
    if (in.compare(0, magic.size(), magic) != 0) return "not a frames file";
    std::size_t at = in.find('\n', magic.size());
    if (at == std::string::npos) return "no size line";
    std::istringstream size_line(in.substr(magic.size(), at - magic.size()));
    int w = 0, h = 0;
    std::size_t count = 0;
    if (!(size_line >> w >> h >> count) || w != side || h != side) return "frames of another size";
    ++at;
    std::vector<std::uint32_t> colours;
    frame f(side * side, 0);
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t p = 0; p < f.size();) {
            std::uint64_t v = 0;
            if (!get_varint(in, at, v)) return "frame " + std::to_string(i) + " is cut short";
            const std::uint64_t n = v >> 2;
            if (n == 0 || n > f.size() - p) return "frame " + std::to_string(i) + " has a run past its end";
            std::uint32_t c = 0;
            switch (v & 3) {
                case 0:
                    p += n;
                    continue;
                case 1: {
                    std::uint64_t k = 0;
                    if (!get_varint(in, at, k) || k >= colours.size()) return "a colour that was never given";
                    c = colours[k];
                    break;
                }
                case 2:
                    if (in.size() - at < 3) return "frame " + std::to_string(i) + " is cut short";
                    for (int b = 0; b < 3; ++b) c = c << 8 | static_cast<unsigned char>(in[at++]);
                    colours.push_back(c);
                    break;
                default:
                    return "a run of an unknown kind";
            }
            for (std::uint64_t k = 0; k < n; ++k) f[p++] = c;
        }
        frames.push_back(f);
    }
    if (at != in.size()) return "bytes after the last frame";
    return "";
}

// ---- The session ---------------------------------------------------------

struct point {
    int x, y;
};
const point empty_spot{590, 590}, text_box{60, 65}, add_button{180, 65}, del_button{250, 65}, spin1{40, 105},
    spin1_up{73, 97}, spin1_down{73, 113}, spin2{40, 145}, spin2_up{73, 137}, spin2_down{73, 153}, days{400, 115},
    days_bar{495, 115}, names{400, 300}, heading{25, 15};

void click(point p, int button = btn_left) { kit::click(p.x, p.y, button); }
void move(point p) { kit::move(p.x, p.y); }
void keys(std::initializer_list<int> codes) {
    for (const int c : codes) kit::key(c);
}

// The script, in steps that each fit SDL's queue; every step is named.
struct step {
    const char* what;
    std::function<void()> input;
};

const std::vector<step>& session() {
    static const std::vector<step> s = {
        {"the first motion, over nothing: the first frame", [] { move(empty_spot); }},
        {"over the heading, which never takes the focus", [] { click(heading); }},
        {"keys before any focus",
         [] {
             keys({'a', key_tab, key_enter});
         }},
        {"the pointer over the text box, keys into the inactive box",
         [] {
             move(text_box);
             keys({'q', key_backspace});
         }},
        {"a click into the text box and typing",
         [] {
             click(text_box);
             kit::type("Hello \xF5");
         }},
        {"Tab, Shift+Tab, Enter, Escape and the arrows in the box",
         [] {
             keys({key_tab});
             kit::key_press(key_lshift);
             keys({key_tab});
             kit::key_release(key_lshift);
             keys({key_enter, key_escape, key_left, key_right, key_up, key_down, key_home, key_end});
         }},
        {"Backspace, then typing past the width",
         [] {
             keys({key_backspace, key_backspace});
             kit::type("abcdefghijklmnopq");
         }},
        {"the pointer drifts onto the add button: keys go there",
         [] {
             move(add_button);
             keys({'z', key_enter, key_space});
         }},
        {"Hozzaad twice",
         [] {
             click(add_button);
             click(add_button);
         }},
        {"a right and a middle click on the delete button",
         [] {
             click(del_button, btn_right);
             click(del_button, btn_middle);
         }},
        {"the first spinner by its keys",
         [] {
             move(spin1);
             keys({key_up, key_up, key_pgup, key_down, key_pgdn, key_pgdn, key_tab, 'x'});
         }},
        {"the first spinner by its arrows",
         [] {
             for (int i = 0; i < 3; ++i) click(spin1_up);
             click(spin1_down);
         }},
        {"the second spinner down past its bound and up by keys",
         [] {
             for (int i = 0; i < 3; ++i) click(spin2_down);
             move(spin2);
             for (int i = 0; i < 8; ++i) keys({key_pgup});
             click(spin2_up);
         }},
        {"the wheel on the days",
         [] {
             for (int i = 0; i < 5; ++i) kit::wheel(days.x, days.y, btn_wheeldown);
             kit::wheel(days.x, days.y, btn_wheelup);
         }},
        {"a row of the days, then the keys of the list",
         [] {
             click(days);
             keys({key_down, key_down, key_pgdn, key_up, key_home, key_end, key_tab, key_pgup});
         }},
        {"a press on the scroll bar", [] { click(days_bar); }},
        {"Torol twice",
         [] {
             click(del_button);
             click(del_button);
         }},
        {"to the end of the days and Torol there",
         [] {
             for (int i = 0; i < 24; ++i) kit::wheel(days.x, days.y, btn_wheeldown);
             click({400, 190});
             click(del_button);
         }},
        {"rows of the names and the wheel past their end",
         [] {
             for (const int row : {0, 2, 4}) click({names.x, 265 + 30 * row});
             for (int i = 0; i < 6; ++i) kit::wheel(names.x, names.y, btn_wheeldown);
             keys({key_up, key_up});
         }},
        {"a drag from a row of the names onto the text box",
         [] {
             kit::press(names.x, 295);
             move({300, 200});
             move(text_box);
             kit::release(text_box.x, text_box.y);
         }},
        {"timer ticks reach the focused widget",
         [] {
             for (int t = 1; t <= 3; ++t) kit::timer_tick(100 * t);
         }},
        {"F1 saves the data", [] { keys({key_f1}); }},
        {"a click on an empty spot deactivates the box, keys still reach it",
         [] {
             click(empty_spot);
             kit::type("no");
         }},
        {"back into the box: its text is emptied and typed again",
         [] {
             click(text_box);
             for (int i = 0; i < 16; ++i) keys({key_backspace});
             kit::type("Tab\tstop");
             click(add_button);
         }},
        {"Tab alone, with nothing else, and a last motion",
         [] {
             keys({key_tab, key_tab});
             move({589, 590});
         }},
    };
    return s;
}

bool update_mode() {
    const char* v = std::getenv("VELORINTH_UPDATE_GOLDEN");
    return v && std::strcmp(v, "1") == 0;
}

class DemoSession : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(kit::open_window(side, side)); }
};

TEST_F(DemoSession, WithEveryOptionOffEveryFrameIsTheGolden) {
    namespace fs = std::filesystem;
    const fs::path golden = fs::path(GOLDEN_DIR) / "demo_session.frames";
    const fs::path here = fs::current_path();

    // F1 writes its file into the working directory.
    support::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    ASSERT_EQ(chdir(dir.path().c_str()), 0);

    kit::clear_events();
    kit::fill(gout, kit::black);
    std::vector<Widget*> w;
    NumericUpDown* num1;
    NumericUpDown* num2;
    ListBox* list1;
    ListBox* list2;
    kit::capture_stdout out;
    buildForm(w, num1, num2, list1, list2);
    // Like the program, the test never deletes its widgets; they stay
    // reachable to the end of the run.
    static std::vector<Widget*>* const kept = new std::vector<Widget*>;
    kept->insert(kept->end(), w.begin(), w.end());
    int focus = -1;

    std::vector<frame> frames;
    std::vector<std::string> names;  // what each frame is of
    for (const step& s : session()) {
        s.input();
        event ev;
        while (kit::next_event(ev)) {
            loopPass(ev, w, focus, num1, num2, list1, list2);
            frames.push_back(grab());
            names.push_back(std::string(s.what) + ", " + kit::describe(ev));
        }
    }
    const std::string printed = out.stop();
    ASSERT_EQ(chdir(here.c_str()), 0);
    EXPECT_NE(printed.find("file letrehozva!"), std::string::npos) << "F1 saved: " << printed;
    EXPECT_TRUE(fs::exists(dir.path() / "widgetItems.txt"));

    if (update_mode()) {
        fs::create_directories(golden.parent_path());
        std::ofstream(golden, std::ios::binary) << encode(frames);
        std::vector<frame> back;
        ASSERT_EQ(decode(encode(frames), back), "");
        ASSERT_EQ(back, frames) << "the frames file reads back as written";
        return;
    }

    std::ifstream in(golden, std::ios::binary);
    ASSERT_TRUE(in) << "no golden frames " << golden << " (VELORINTH_UPDATE_GOLDEN=1 writes them)";
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<frame> want;
    ASSERT_EQ(decode(bytes, want), "") << golden;
    ASSERT_EQ(frames.size(), want.size()) << "loop passes in the session";

    int differing = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i] == want[i]) continue;
        if (differing++ > 0) continue;
        // The first frame that moved: the golden as a BMP of its own, so
        // that the kit's compare names the pixel and draws the diff image.
        const std::string bmp = (here / ("demo_session_frame_" + std::to_string(i) + ".bmp")).string();
        ASSERT_TRUE(as_canvas(want[i]).save(bmp));
        ADD_FAILURE() << "frame " << i << " (" << names[i] << "): " << kit::compare(as_canvas(frames[i]), bmp)
                      << "; golden " << bmp << ", diff " << bmp << ".diff.bmp";
    }
    EXPECT_EQ(differing, 0) << "frames that differ from the golden, of " << frames.size();
}

}  // namespace
