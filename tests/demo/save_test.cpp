// F1 and widgetItems.txt: the contents, the confirmation, and what a save
// that cannot be completed leaves behind. Each test runs in a fresh
// temporary working directory.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "form_fixture.hpp"

using namespace genv;
using namespace demotest;
namespace fs = std::filesystem;

namespace {

const char* const data_file = "widgetItems.txt";
const char* const temp_file = "widgetItems.txt.tmp";
const char* const confirmation = "file letrehozva!\n";

void write_file(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

// What lies in a directory: every entry with its kind and its contents (a
// file's bytes, a link's target, a directory's own listing).
using listing = std::map<std::string, std::string>;

listing list_dir(const fs::path& dir) {
    listing out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        const fs::file_status st = fs::symlink_status(e.path());
        if (fs::is_symlink(st)) {
            out[name] = "link to " + fs::read_symlink(e.path()).string();
        } else if (fs::is_directory(st)) {
            std::string inner;
            for (const auto& kv : list_dir(e.path())) inner += " [" + kv.first + ": " + kv.second + "]";
            out[name] = "directory" + inner;
        } else {
            out[name] = "file \"" + read_file(e.path()) + "\"";
        }
    }
    return out;
}

std::string show(const listing& l) {
    std::string s;
    for (const auto& kv : l) s += "\n  " + kv.first + ": " + kv.second;
    return l.empty() ? " (empty)" : s;
}

class DemoSave : public DemoForm {
protected:
    void SetUp() override {
        DemoForm::SetUp();
        home = fs::current_path();
        std::string pattern = (fs::path(::testing::TempDir()) / "velorinth-save-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << "mkdtemp: " << std::strerror(errno);
        dir = pattern;
        fs::current_path(dir);
    }

    void TearDown() override {
        fs::current_path(home);
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }

    void save() { send({key(key_f1), key(-key_f1)}); }

    fs::path home, dir;
};

const std::string start_file =
    "5\n-20\n"
    "Monday\nTuesday\nWednesday\nThursday\nFriday\nSaturday\nSunday\n"
    "January\nFebruary\nMarch\nApril\nMay\nJune\nJuly\nAugust\nSeptember\nOctober\nNovember\nDecember\n"
    "Anastasia\nEve\nEmily\nRose\nNatalie\nEmma\nCaroline\nKeira\n";

TEST_F(DemoSave, F1RightAfterStartWritesTheTwentyNineLines) {
    // No widget has had the pointer over it: the press reaches none, the save happens all the same.
    save();
    ASSERT_EQ(focus, no_focus);
    EXPECT_EQ(printed, confirmation);
    const std::string got = read_file(data_file);
    EXPECT_EQ(got, start_file);
    EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), 29);
    EXPECT_FALSE(fs::exists(temp_file));

    fs::remove(data_file);
    send(key(-key_f1));
    EXPECT_FALSE(fs::exists(data_file)) << "the release of F1 saves nothing";
    EXPECT_EQ(printed, confirmation);
}

TEST_F(DemoSave, F1AgainReplacesTheFileWithTheCurrentState) {
    save();
    click(spin1_up, 2);
    send(motion(spin2_field));
    type(key_pgup);
    click(on_del);
    click(on_text_box);
    type('x');
    click(on_add);
    save();

    std::vector<std::string> l1(days_months.begin() + 1, days_months.end());
    l1.push_back("x");
    EXPECT_EQ(read_file(data_file), file_of(7, -10, l1, girl_names));
    EXPECT_EQ(printed, std::string(confirmation) + "0\n" + confirmation);
}

TEST_F(DemoSave, WithTheFirstListEmptiedLineThreeIsTheFirstName) {
    click(on_del, 19);
    save();
    EXPECT_EQ(read_file(data_file), file_of(5, -20, {}, girl_names));
    std::istringstream lines(read_file(data_file));
    std::string line;
    for (int i = 0; i < 3; ++i) std::getline(lines, line);
    EXPECT_EQ(line, "Anastasia");
}

TEST_F(DemoSave, ItemsAreWrittenAsTheirBytesAndAnEmptyItemAsAnEmptyLine) {
    click(on_add);
    click(on_text_box);
    type(0xF5);
    type(0xE1);
    click(on_add);
    save();
    std::vector<std::string> l1 = days_months;
    l1.push_back("");
    l1.push_back("\xF5\xE1");
    EXPECT_EQ(read_file(data_file), file_of(5, -20, l1, girl_names));
}

enum class restriction { none, read_only_dir, file_size_limit };

struct fault_case {
    const char* name;
    std::function<void()> plant;  // what lies in the directory before the save
    restriction limit;
};

TEST_F(DemoSave, AFailedSaveLeavesEverythingAsItWasAndPrintsNothing) {
    const passwd* nobody = ::getpwnam("nobody");
    const fault_case cases[] = {
        {"a directory named widgetItems.txt",
         [] {
             fs::create_directory(data_file);
             write_file(fs::path(data_file) / "inside", "kept\n");
         },
         restriction::none},
        {"a read-only directory without an old file", [] {}, restriction::read_only_dir},
        {"a read-only directory with an old file", [] { write_file(data_file, "old\n"); }, restriction::read_only_dir},
        {"a file-size limit of 64 bytes, old file present", [] { write_file(data_file, "old\nversion\n"); },
         restriction::file_size_limit},
    };
    for (const fault_case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
        c.plant();
        if (c.limit == restriction::read_only_dir) {
            // Root writes anywhere: the child drops to nobody before the save.
            if (::getuid() == 0 && nobody == nullptr) GTEST_SKIP() << "no user nobody to drop root's rights to";
            fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        }
        const listing before = list_dir(dir);

        // The save runs in a child, so that limits and a lost identity stay there;
        // it prints through a pipe and must come back alive.
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        std::cout.flush();
        std::fflush(stdout);
        const pid_t pid = ::fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) {
            ::close(out[0]);
            ::dup2(out[1], STDOUT_FILENO);
            if (c.limit == restriction::read_only_dir && ::getuid() == 0) {
                if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
                    ::_exit(90);
            }
            if (c.limit == restriction::file_size_limit) {
                const rlimit lim{64, 64};
                if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) ::_exit(91);
            }
            loopPass(key(key_f1), w, focus, num1, num2, list1, list2);
            std::cout.flush();
            std::fflush(stdout);
            ::_exit(0);
        }
        ::close(out[1]);
        std::string child_out;
        char buf[512];
        for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            child_out.append(buf, static_cast<std::size_t>(n));
        }
        ::close(out[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);

        ASSERT_FALSE(WIFSIGNALED(status)) << "the save killed the program with signal " << WTERMSIG(status);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 90) << "could not become nobody";
        ASSERT_NE(WEXITSTATUS(status), 91) << "could not set the file-size limit";
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(child_out, "") << "a failed save prints no confirmation";
        const listing after = list_dir(dir);
        EXPECT_TRUE(after == before) << "expected the directory unchanged:" << show(before) << "\ngot:" << show(after);
    }
}

TEST_F(DemoSave, WhatLiesAtTheFileNamesIsReplacedNeverFollowed) {
    const std::string target_text = "the link's target\n";
    const struct {
        const char* name;
        std::function<void()> plant;
    } cases[] = {
        {"a link at widgetItems.txt", [] { fs::create_symlink("target.txt", data_file); }},
        {"a link at widgetItems.txt.tmp", [] { fs::create_symlink("target.txt", temp_file); }},
        {"a stale temporary file", [] { write_file(temp_file, "5\n-2"); }},
        {"an old file longer than the new one", [] { write_file(data_file, std::string(1000, 'x') + "\n"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        printed.clear();
        write_file("target.txt", target_text);
        c.plant();

        save();
        EXPECT_EQ(printed, confirmation);
        const listing want = {{data_file, "file \"" + start_file + "\""},
                              {"target.txt", "file \"" + target_text + "\""}};
        const listing got = list_dir(dir);
        EXPECT_TRUE(got == want) << "expected:" << show(want) << "\ngot:" << show(got);
    }
}

}  // namespace
