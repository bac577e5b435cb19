// The data file on Windows: the bytes a save writes, the file the next save
// replaces, what is left alone, and what lies beside the file afterwards.
// Each test runs in a fresh temporary directory as its working directory;
// the widgets are saved as F1 saves them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "datafile.hpp"
#include "form_facts.hpp"
#include "save_child.hpp"
#include "support.hpp"

using namespace demotest;
namespace fs = std::filesystem;

namespace {

const char* const data_file = "widgetItems.txt";
const char* const confirmation = "file letrehozva!\n";

void write_file(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

// What lies in a directory: every entry with its kind, its read-only and
// hidden attributes and its contents (a file's bytes, a directory's own
// listing).
using listing = std::map<std::string, std::string>;

listing list_dir(const fs::path& dir) {
    listing out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const DWORD a = ::GetFileAttributesW(e.path().c_str());
        std::string marks = a & FILE_ATTRIBUTE_READONLY ? "read-only " : "";
        if (a & FILE_ATTRIBUTE_HIDDEN) marks += "hidden ";
        std::string& entry = out[e.path().filename().string()];
        if (e.is_directory()) {
            entry = marks + "directory";
            for (const auto& kv : list_dir(e.path())) entry += " [" + kv.first + ": " + kv.second + "]";
        } else {
            entry = marks + "file \"" + read_file(e.path()) + "\"";
        }
    }
    return out;
}

std::string show(const listing& l) {
    std::string s;
    for (const auto& kv : l) s += "\n  " + kv.first + ": " + kv.second;
    return l.empty() ? " (empty)" : s;
}

std::string file_entry(const std::string& text) { return "file \"" + text + "\""; }

class WindowsSave : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty()) << "no temporary directory";
        home = fs::current_path();
        fs::current_path(dir.path());
    }
    void TearDown() override { fs::current_path(home); }

    void clear() {
        for (const auto& e : fs::directory_iterator(dir.path())) {
            ::SetFileAttributesW(e.path().c_str(), FILE_ATTRIBUTE_NORMAL);
            fs::remove_all(e.path());
        }
    }

    // Saves these values and lists as F1 does; what it printed.
    std::string save(int v1, int v2, const std::vector<std::string>& l1, const std::vector<std::string>& l2) {
        NumericUpDown num1(0, 0, 60, 30, v1, v1);
        NumericUpDown num2(0, 0, 60, 30, v2, v2);
        ListBox list1(0, 0, 200, 210, l1, 7);
        ListBox list2(0, 0, 200, 150, l2, 5);
        std::ostringstream printed;
        std::streambuf* const out = std::cout.rdbuf(printed.rdbuf());
        makeFileFromWidgets(&num1, &num2, &list1, &list2);
        std::cout.rdbuf(out);
        return printed.str();
    }
    std::string save_start() { return save(5, -20, days_months, girl_names); }

    support::TempDir dir;
    fs::path home;
};

const std::string start_file = file_of(5, -20, days_months, girl_names);

TEST_F(WindowsSave, TheFileHoldsExactlyTheBytesTheWidgetsGive) {
    const struct {
        const char* name;
        int v1, v2;
        std::vector<std::string> l1, l2;
    } cases[] = {
        {"the form as it starts", 5, -20, days_months, girl_names},
        {"both lists empty", 100, 50, {}, {}},
        {"an empty item and bytes above 127", 7, 0, {"", "\xF5\xE1", "x"}, {""}},
        // binary writes: the bytes go out as they are, with no line ending changed or added
        {"items holding a carriage return and a control-Z", 5, -20, {"a\rb", "\r", "\x1A"}, {"end\r"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        EXPECT_EQ(save(c.v1, c.v2, c.l1, c.l2), confirmation);
        const std::string want = file_of(c.v1, c.v2, c.l1, c.l2);
        EXPECT_EQ(read_file(data_file), want);
        EXPECT_EQ(fs::file_size(data_file), want.size());
        const listing got = list_dir(dir.path());
        EXPECT_TRUE(got == (listing{{data_file, file_entry(want)}})) << "expected the file alone, got:" << show(got);
    }
}

TEST_F(WindowsSave, EachSaveReplacesTheFileWithTheNewData) {
    // longer, shorter, empty and longer again than the file before
    const std::vector<std::string> many(2000, "a longer item than most");
    const struct {
        int v1, v2;
        std::vector<std::string> l1, l2;
    } saves[] = {
        {5, -20, days_months, girl_names}, {6, -19, many, {}}, {7, 0, {"x"}, {}}, {8, 1, {}, {}}, {9, 2, many, many},
    };
    std::string printed;
    int n = 0;
    for (const auto& s : saves) {
        SCOPED_TRACE("save " + std::to_string(++n));
        printed += save(s.v1, s.v2, s.l1, s.l2);
        const std::string want = file_of(s.v1, s.v2, s.l1, s.l2);
        EXPECT_EQ(read_file(data_file), want);
        const listing got = list_dir(dir.path());
        EXPECT_TRUE(got == (listing{{data_file, file_entry(want)}})) << "expected the file alone, got:" << show(got);
    }
    std::string want_printed;
    for (int i = 0; i < n; ++i) want_printed += confirmation;
    EXPECT_EQ(printed, want_printed);
}

TEST_F(WindowsSave, WhatLiesBesideTheFileAfterASave) {
    const std::string saved = file_entry(start_file);
    const std::string kept = file_entry("old\n");
    const auto old_file = [](const char* name) { write_file(name, "old\n"); };
    const struct {
        const char* name;
        std::function<void()> plant;
        listing want;
    } cases[] = {
        {"no file before", [] {}, {{data_file, saved}}},
        {"an old file longer than the new one",
         [] { write_file(data_file, std::string(10000, 'x') + "\n"); },
         {{data_file, saved}}},
        // the file system ignores case: the file there is the one saved, under its own spelling
        {"the old file's name in capitals", [&] { old_file("WIDGETITEMS.TXT"); }, {{"WIDGETITEMS.TXT", saved}}},
        {"a hidden old file stays hidden",
         [&] {
             old_file(data_file);
             ::SetFileAttributesW(L"widgetItems.txt", FILE_ATTRIBUTE_HIDDEN);
         },
         {{data_file, "hidden " + saved}}},
        // The name is given the new file; nothing is rewritten in place, so the other name keeps the old one.
        {"a file with a second name",
         [&] {
             old_file(data_file);
             ASSERT_TRUE(::CreateHardLinkW(L"second.txt", L"widgetItems.txt", nullptr));
         },
         {{data_file, saved}, {"second.txt", kept}}},
        // what saves killed before they ended left: under the lock they belong to no live save
        {"temporary files of killed saves",
         [&] {
             old_file(data_file);
             old_file("widgetItems.txt.tmp.a1B2c3");
             old_file("widgetItems.txt.tmp.ZZZZZZ");
         },
         {{data_file, saved}}},
        {"names near a temporary file's but none",
         [&] {
             old_file("widgetItems.txt.tmp");
             old_file("widgetItems.txt.tmp.abc12");
             old_file("widgetItems.txt.tmp.abc1234");
             old_file("widgetItems.txt.tmp.abc-12");
             old_file("other.txt.tmp.abc123");
             fs::create_directory("widgetItems.txt.tmp.dir123");
         },
         {{data_file, saved},
          {"widgetItems.txt.tmp", kept},
          {"widgetItems.txt.tmp.abc12", kept},
          {"widgetItems.txt.tmp.abc1234", kept},
          {"widgetItems.txt.tmp.abc-12", kept},
          {"other.txt.tmp.abc123", kept},
          {"widgetItems.txt.tmp.dir123", "directory"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        c.plant();
        EXPECT_EQ(save_start(), confirmation);
        const listing got = list_dir(dir.path());
        EXPECT_TRUE(got == c.want) << "expected:" << show(c.want) << "\ngot:" << show(got);
    }
}

// Another program's hold on the file, for as long as the object lives.
class Holder {
public:
    Holder(const wchar_t* name, DWORD share)
        : h(::CreateFileW(name, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~Holder() {
        if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    }
    bool ok() const { return h != INVALID_HANDLE_VALUE; }

private:
    HANDLE h;
};

TEST_F(WindowsSave, AFileThatMayNotBeReplacedIsLeftAloneAndNothingPrinted) {
    const struct {
        const char* name;
        std::function<void()> plant;
        DWORD held = 0;  // the share mode of another program's open handle on the file, 0 for none
    } cases[] = {
        // The user made the file read-only and wants it kept, though a new file could take its place.
        {"a read-only file",
         [] {
             write_file(data_file, "old\n");
             ASSERT_TRUE(::SetFileAttributesW(L"widgetItems.txt", FILE_ATTRIBUTE_READONLY));
         }},
        {"a read-only hidden file",
         [] {
             write_file(data_file, "old\n");
             ASSERT_TRUE(::SetFileAttributesW(L"widgetItems.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
         }},
        {"a directory named widgetItems.txt",
         [] {
             fs::create_directory(data_file);
             write_file(fs::path(data_file) / "inside", "kept\n");
         }},
        // open for reading by a program that lets others write it but not delete it
        {"a file another program holds open", [] { write_file(data_file, "old\n"); },
         FILE_SHARE_READ | FILE_SHARE_WRITE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        c.plant();
        const listing before = list_dir(dir.path());
        std::string printed;
        if (c.held) {
            const Holder hold(L"widgetItems.txt", c.held);
            ASSERT_TRUE(hold.ok());
            printed = save_start();
        } else {
            printed = save_start();
        }
        EXPECT_EQ(printed, "") << "a failed save prints no confirmation";
        const listing after = list_dir(dir.path());
        EXPECT_TRUE(after == before) << "expected the directory unchanged:" << show(before) << "\ngot:" << show(after);
    }
}

}  // namespace
