// The real demo in a real X server: Xvfb with a Hungarian keyboard, real
// pointer, wheel and key events from xdotool, the data file and standard
// output read byte for byte, and screenshots read back as pixels.
//
// The demo prints "file letrehozva!" after each completed save, so an F1 and
// the wait for its confirmation mark the point where every earlier event has
// been handled and drawn. A save that is expected to fail is followed by a
// click on "Töröl", whose printed selection marks the same point.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "demo_driver.hpp"
#include "form_facts.hpp"
#include "server_suite.hpp"
#include "support.hpp"
#include "x11session.hpp"

namespace fs = std::filesystem;
using namespace demotest;
using namespace e2e;

namespace {

const char* const confirmation = "file letrehozva!\n";

const std::string start_file =
    "5\n-20\n"
    "Monday\nTuesday\nWednesday\nThursday\nFriday\nSaturday\nSunday\n"
    "January\nFebruary\nMarch\nApril\nMay\nJune\nJuly\nAugust\nSeptember\nOctober\nNovember\nDecember\n"
    "Anastasia\nEve\nEmily\nRose\nNatalie\nEmma\nCaroline\nKeira\n";

std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    return out;
}

struct expected_pixel {
    int x, y;
    std::uint32_t rgb;
    const char* what;
};

using kit::black;
using kit::chevron;
using kit::hex;
using kit::pressed_red;
using kit::selected_red;
using kit::white;

void expect_pixels(const image& img, const std::vector<expected_pixel>& want, const char* shot) {
    for (const expected_pixel& p : want) {
        const std::uint32_t got = img.at(p.x, p.y);
        EXPECT_EQ(got, p.rgb) << shot << ", " << p.what << ": expected " << hex(p.rgb) << ", got " << hex(got)
                              << " at (" << p.x << ", " << p.y << ")";
    }
}

class DemoE2E : public ServerSuite, protected demo_driver<demo> {
protected:
    void SetUp() override {
        ServerSuite::SetUp();
        if (HasFatalFailure()) return;
        dir = make_dir("velorinth-e2e-XXXXXX");
    }

    void TearDown() override {
        app.reset();
        for (const fs::path& d : dirs) {
            std::error_code ec;
            fs::permissions(d, fs::perms::owner_all, fs::perm_options::add, ec);
            fs::remove_all(d, ec);
        }
    }

    fs::path make_dir(const char* pattern) {
        std::string p = (fs::path(::testing::TempDir()) / pattern).string();
        if (::mkdtemp(p.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp " << p << " failed";
            return {};
        }
        dirs.push_back(p);
        fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
        return p;
    }

    void launch(const fs::path& where, demo_options opt = {}, std::string program = VELORINTH_DEMO) {
        app = std::make_unique<demo>(*server, program, where.string(), opt);
        std::string why;
        ASSERT_TRUE(app->started(&why)) << why;
        drive(*server, *app, confirmation);
        // SDL draws nothing before the first event: a motion on no widget draws the form.
        move(empty_spot);
    }

    image shot() {
        image img;
        std::string why;
        EXPECT_TRUE(screenshot(*server, app->window(), &img, &why)) << why;
        EXPECT_EQ(img.width, 600);
        EXPECT_EQ(img.height, 600);
        return img;
    }

    void expect_clean_exit() {
        const int status = app->terminate(10000);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "expected exit status 0 after SIGTERM, got " << describe_status(status);
    }

    fs::path dir;
    std::vector<fs::path> dirs;
    std::unique_ptr<demo> app;
};

TEST_F(DemoE2E, ScriptedSessionSavesByteForByteAndShowsTheForm) {
    ASSERT_NO_FATAL_FAILURE(launch(dir));
    const fs::path data = dir / "widgetItems.txt";

    // The pointer has been over no widget yet: keys reach nobody, F1 still saves.
    keys({"Up", "Next", "Down", "a"});
    ASSERT_NO_FATAL_FAILURE(save(1));
    EXPECT_EQ(read_file(data), start_file) << "save 1, right after the start";
    expect_pixels(shot(),
                  {
                      {20, 50, white, "text box frame"},
                      {21, 51, black, "text box face"},
                      {150, 50, white, "add button frame"},
                      {151, 51, black, "add button face"},
                      {221, 51, black, "delete button face"},
                      {279, 79, white, "delete button frame"},
                      {20, 90, white, "first spinner frame"},
                      {21, 91, black, "first spinner face"},
                      {65, 105, chevron, "first spinner chevrons, common start"},
                      {73, 90, chevron, "first spinner up chevron tip"},
                      {80, 105, chevron, "first spinner chevrons, common end"},
                      {73, 120, chevron, "first spinner down chevron tip"},
                      {73, 130, chevron, "second spinner up chevron tip"},
                      {300, 10, white, "first list frame"},
                      {301, 11, selected_red, "first list, selected row 0"},
                      {489, 38, selected_red, "first list, selected row 0"},
                      {400, 40, white, "first list, line under row 0"},
                      {400, 41, black, "first list, row 1"},
                      {491, 11, black, "first list thumb, top left"},
                      {498, 87, black, "first list thumb, bottom right"},
                      {495, 88, white, "first list track below the thumb"},
                      {490, 50, white, "first list track, left"},
                      {499, 50, white, "first list track, right"},
                      {300, 250, white, "second list frame"},
                      {301, 251, selected_red, "second list, selected row 0"},
                  },
                  "right after the start");

    // Typed text with a Hungarian letter, a backspace, and two adds; the
    // second press is held while the pointer moves on to the text box.
    click_at(on_text_box);
    type("sz\xC5\x91l\xC5\x91x");  // "szőlőx" in UTF-8, as a user types it
    keys({"BackSpace"});
    click_at(on_add);
    xdo({"mousedown", "1"});
    move(on_text_box);
    ASSERT_NO_FATAL_FAILURE(save(2));
    const std::string grape = "sz\xF5l\xF5";
    std::vector<std::string> list1 = days_months;
    list1.push_back(grape);
    list1.push_back(grape);
    EXPECT_EQ(read_file(data), file_of(5, -20, list1, girl_names)) << "save 2, after two adds";
    expect_pixels(shot(),
                  {
                      {151, 51, pressed_red, "add button face, pressed"},
                      {208, 78, pressed_red, "add button face, pressed"},
                      {180, 76, pressed_red, "add button face, pressed"},
                      {150, 50, white, "add button frame"},
                      {221, 51, black, "delete button face"},
                      {495, 80, black, "first list thumb, 70 rows for 21 items"},
                      {495, 81, white, "first list track below the shorter thumb"},
                  },
                  "the add button held down, the pointer on the text box");
    xdo({"mouseup", "1"});

    // The first list scrolled to line 4, then "Sunday" and "January" deleted.
    delete_sunday_and_january();
    EXPECT_TRUE(app->wait_for("6\n", 2, 20000)) << "expected two deletes to print 6, got \"" << app->output() << "\"";
    list1 = {"Monday", "Tuesday", "Wednesday", "Thursday",  "Friday",  "Saturday", "February", "March", "April", "May",
             "June",   "July",    "August",    "September", "October", "November", "December", grape,   grape};

    // Both spinners to and against their bounds.
    click_at(spin1_down);    // 5, the lower bound
    click_at(spin1_up, 3);   // 8
    keys({"Down"});          // 7
    keys({"Next"});          // 7: -3 would leave the range
    keys("Prior", 10);       // 97: a tenth page would reach 107
    keys("Up", 5);           // 100, then against the bound
    click(1);                // still 100
    click_at(spin2_down);    // -20, the lower bound
    keys({"Down", "Next"});  // -20
    click(4, 2);             // the wheel does nothing to a spinner
    ASSERT_NO_FATAL_FAILURE(save(3));
    EXPECT_EQ(read_file(data), file_of(100, -20, list1, girl_names)) << "save 3, the spinners at their bounds";

    keys("Prior", 7);        // 40: 50 is not strictly inside
    click_at(spin2_up, 12);  // 50, then against the bound
    keys("Down", 3);         // 47
    keys("Next", 2);         // 27
    click_at(spin2_down);    // 26
    move(spin1_field);
    keys({"Next"});            // 90
    click_at(spin1_down);      // 89
    keys({"Prior", "Prior"});  // 99, then 109 is out of range
    ASSERT_NO_FATAL_FAILURE(save(4));
    EXPECT_EQ(read_file(data), file_of(99, 26, list1, girl_names)) << "save 4 replaces save 3";
    EXPECT_FALSE(fs::exists(dir / "widgetItems.txt.tmp"));
    // The first list at line 4 of 19 with item 6 selected: row slot 2 red, the thumb 4 * 11 rows down.
    expect_pixels(shot(),
                  {
                      {days_row(0).x, days_row(0).y, black, "first list, row slot 0"},
                      {days_row(1).x, days_row(1).y, black, "first list, row slot 1"},
                      {days_row(2).x, days_row(2).y, selected_red, "first list, row slot 2 selected"},
                      {days_row(3).x, days_row(3).y, black, "first list, row slot 3"},
                      {495, 54, white, "first list track above the thumb"},
                      {495, 55, black, "first list thumb, first row"},
                      {495, 131, black, "first list thumb, last row"},
                      {495, 132, white, "first list track below the thumb"},
                  },
                  "after the session");

    // Idle: no event arrives for 10 s; the demo sleeps in the kernel meanwhile.
    const long before = cpu_ticks(app->pid());
    sleep_ms(10000);
    const long after = cpu_ticks(app->pid());
    ASSERT_GE(before, 0);
    ASSERT_GE(after, 0);
    std::cout << "idle CPU: " << after - before << " clock ticks in 10 s (" << ::sysconf(_SC_CLK_TCK)
              << " ticks a second)" << std::endl;
    RecordProperty("idle_cpu_ticks_in_10s", static_cast<int>(after - before));
    EXPECT_LE(after - before, 1) << "expected at most 1 clock tick of processor time in 10 idle seconds";

    expect_clean_exit();
    EXPECT_EQ(app->output(), std::string("75") + confirmation + confirmation + "6\n6\n" + confirmation + confirmation)
        << "the whole standard output";
}

TEST_F(DemoE2E, AsNobodyInAReadOnlyDirectoryF1WritesNothing) {
    demo_options opt;
    std::string program = VELORINTH_DEMO;
    if (::getuid() == 0) {
        // nobody may not reach the build tree: it runs a copy from a directory it can read
        opt.as_nobody = true;
        const fs::path bin = make_dir("velorinth-bin-XXXXXX");
        fs::copy_file(program, bin / "velorinth_demo");
        program = (bin / "velorinth_demo").string();
    }
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    ASSERT_NO_FATAL_FAILURE(launch(dir, opt, program));

    keys({"F1"});
    click_at(on_del);
    ASSERT_TRUE(app->wait_for("0\n", 1, 20000)) << "expected the delete's 0, got \"" << app->output() << "\"";
    EXPECT_EQ(app->output(), "750\n") << "no confirmation before the delete's output";
    EXPECT_TRUE(entries(dir).empty()) << "expected no file at all, got " << ::testing::PrintToString(entries(dir));
    expect_clean_exit();
}

TEST_F(DemoE2E, UnderAFileSizeLimitF1LeavesTheOldFile) {
    const std::string old = "an old\nversion\n";
    std::ofstream(dir / "widgetItems.txt", std::ios::binary) << old;
    demo_options opt;
    // From the start, as a user's limit is: the window must open under it
    // (the graphics driver's own cache files are larger), and the new file has 202 bytes.
    opt.file_size_limit = 64;
    ASSERT_NO_FATAL_FAILURE(launch(dir, opt));

    keys({"F1"});
    click_at(on_del);
    ASSERT_TRUE(app->wait_for("0\n", 1, 20000))
        << "expected the demo to survive the save and print the delete's 0, got \"" << app->output() << "\"";
    EXPECT_EQ(app->output(), "750\n") << "no confirmation before the delete's output";
    EXPECT_EQ(read_file(dir / "widgetItems.txt"), old);
    EXPECT_EQ(entries(dir), std::vector<std::string>{"widgetItems.txt"}) << "no temporary file left";
    expect_clean_exit();
}

TEST_F(DemoE2E, KilledDuringRepeatedSavesTheFileIsAlwaysOneWholeVersion) {
    // Each F1 saves the first spinner's value and an Up follows it, so the
    // i-th save (from 0) holds 5 + i; with c confirmations printed, the file
    // holds the c-th save or, killed between the rename and the message, the next.
    std::random_device seed;
    std::mt19937 rng(seed());
    std::uniform_int_distribution<int> pause(0, 600);
    std::vector<std::string> burst = {"key", "--delay", "20"};
    for (int i = 0; i < 30; ++i) {
        burst.push_back("F1");
        burst.push_back("Up");
    }
    for (int round = 0; round < 3; ++round) {
        const fs::path where = make_dir("velorinth-kill-XXXXXX");
        ASSERT_NO_FATAL_FAILURE(launch(where));
        move(spin1_field);
        const pid_t typing = server->xdotool_async(burst);
        ASSERT_GT(typing, 0);
        const int wait_ms = pause(rng);
        EXPECT_TRUE(app->wait_for(confirmation, 1, 20000)) << "expected a first save, got \"" << app->output() << "\"";
        sleep_ms(wait_ms);
        app->kill_now();
        // Its remaining keys must not reach the next round's demo.
        int status;
        if (!reap(typing, 20000, &status)) {
            ::kill(typing, SIGKILL);
            reap(typing, 5000, &status);
        }

        int confirmed = 0;
        for (std::size_t at = app->output().find(confirmation); at != std::string::npos;
             at = app->output().find(confirmation, at + 1))
            ++confirmed;
        const std::string got = read_file(where / "widgetItems.txt");
        const bool whole = got == file_of(4 + confirmed, -20, days_months, girl_names) ||
                           got == file_of(5 + confirmed, -20, days_months, girl_names);
        EXPECT_TRUE(whole) << "round " << round << ", killed " << wait_ms << " ms after the first save, " << confirmed
                           << " saves confirmed: expected the file with value " << 4 + confirmed << " or "
                           << 5 + confirmed << ", got \"" << got << "\"";
        std::cout << "round " << round << ": killed " << wait_ms << " ms after the first save, " << confirmed
                  << " saves confirmed, file holds " << got.substr(0, got.find('\n')) << std::endl;
    }
}

}  // namespace
