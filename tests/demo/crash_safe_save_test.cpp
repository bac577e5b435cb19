// Saving that survives being killed and being refused. A child process saves
// version after version of the data and is killed with SIGKILL at random
// moments: every time, widgetItems.txt holds one whole version, and nothing
// but it and at most one temporary file, the killed save's, lies beside it.
// Then files that cannot be written: a full disk, a read-only directory,
// directories in the way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "save_versions.hpp"
#include "support.hpp"

using namespace support;
using namespace saveversions;
namespace fs = std::filesystem;

namespace {

// A save's own temporary file: the data file's name, ".tmp." and six letters or digits.
bool isTemporary(const std::string& name) {
    const std::string head = std::string(dataFile) + ".tmp.";
    return name.size() == head.size() + 6 && name.compare(0, head.size(), head) == 0 &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(head.size()), name.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0; });
}

std::string readFile(const fs::path& p) { return saveversions::readFile(p.string()); }

std::set<std::string> entries(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
}

void quietStdout() {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, 1);
}

TEST(CrashSafeSave, KilledAtRandomMomentsLeavesOneWholeVersion) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    // A first whole version, so that there is always one to find.
    ASSERT_EQ(inChild([&] {
                  if (::chdir(dir.path().c_str()) != 0) return std::string("chdir failed");
                  quietStdout();
                  saveVersion(0);
                  return std::string();
              }),
              "");
    ASSERT_EQ(readFile(dir.path() / dataFile), versionText(0));

    std::mt19937 rng(4242);
    long long newest = 0;
    int midSave = 0, advanced = 0;
    const int kills = 200;
    for (int round = 1; round <= kills; ++round) {
        const long long base = round * 1000000LL;
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        std::cout.flush();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            if (::chdir(dir.path().c_str()) != 0) ::_exit(2);
            quietStdout();
            if (::write(ready[1], "r", 1) != 1) ::_exit(2);
            for (long long k = base;; ++k) saveVersion(k);
        }
        ::close(ready[1]);
        char byte;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 40000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round;

        const std::set<std::string> found = entries(dir.path());
        int temporaries = 0;
        for (const std::string& name : found) {
            EXPECT_TRUE(name == dataFile || isTemporary(name)) << "round " << round << ": " << name << " was left";
            temporaries += isTemporary(name);
        }
        // the next save removes what a killed one left
        EXPECT_LE(temporaries, 1) << "round " << round << ": temporary files of earlier saves are still there";
        midSave += temporaries > 0;
        ASSERT_TRUE(found.count(dataFile)) << "round " << round << ": the data file is gone";
        const std::string text = readFile(dir.path() / dataFile);
        const long long k = std::stoll(text.substr(0, text.find('\n')));
        ASSERT_EQ(text, versionText(k)) << "round " << round << ": the file is not a whole version " << k;
        // The version is the one seen last, or one the child just killed wrote after it.
        ASSERT_TRUE(k == newest || (k >= base && k > newest))
            << "round " << round << ": version " << k << " after " << newest;
        advanced += k != newest;
        newest = k;
    }
    std::fprintf(stderr, "%d kills survived: %d during a save (the temporary file present), %d after new versions\n",
                 kills, midSave, advanced);
}

// One save in a child process, in dir, after restrict() (false: it could not
// be set up, the child ends with 77): how the child ended and what it printed.
std::pair<int, std::string> saveInChild(const fs::path& dir, const std::function<bool()>& restrict) {
    int out[2];
    if (::pipe(out) != 0) return {-1, ""};
    std::cout.flush();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        ::dup2(out[1], 1);
        if (::chdir(dir.c_str()) != 0) ::_exit(2);
        if (!restrict()) ::_exit(77);
        saveVersion(5);
        std::cout.flush();
        ::_exit(0);
    }
    ::close(out[1]);
    std::string printed;
    char buf[4096];
    for (ssize_t k; (k = ::read(out[0], buf, sizeof buf)) > 0;) printed.append(buf, static_cast<std::size_t>(k));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {status, printed};
}

struct Target {
    std::string name;
    std::function<void(const fs::path&)> setup;  // in the parent, before the child runs
    std::function<bool()> restrict;              // in the child, in the directory
    bool oldFile;                                // a previous widgetItems.txt is there
    bool refused;                                // the save cannot be done
};

TEST(CrashSafeSave, FilesThatCannotBeWrittenLeaveTheOldFileAndNoTemporary) {
    const std::string oldText = "12\n-7\nold item\n";
    const auto nothing = [](const fs::path&) {};
    const auto free = [] { return true; };
    const std::vector<Target> table = {
        // the harness itself: with nothing in the way the save lands and says so
        {"a writable directory", nothing, free, true, false},
        {"a full disk (RLIMIT_FSIZE 4096)", nothing,
         [] {
             const rlimit limit{4096, 4096};
             return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
         },
         true, true},
        {"a directory named widgetItems.txt",
         [](const fs::path& d) {
             fs::create_directory(d / dataFile);
             std::ofstream(d / dataFile / "inside") << "kept";
         },
         free, false, true},
        // a name that no save uses: in the way of none
        {"a directory named widgetItems.txt.tmp",
         [](const fs::path& d) { fs::create_directory(d / (std::string(dataFile) + ".tmp")); }, free, true, false},
        {"a read-only directory, written as user nobody",
         [](const fs::path& d) {
             using fs::perms;
             fs::permissions(d, perms::owner_read | perms::owner_exec | perms::group_read | perms::group_exec |
                                    perms::others_read | perms::others_exec);
         },
         [] { return become_nobody(); }, true, true},
    };
    std::string skipped;
    for (const Target& t : table) {
        SCOPED_TRACE(t.name);
        TempDir dir;
        if (t.oldFile) std::ofstream(dir.path() / dataFile, std::ios::binary) << oldText;
        t.setup(dir.path());
        const std::set<std::string> before = entries(dir.path());
        const auto [status, printed] = saveInChild(dir.path(), t.restrict);
        fs::permissions(dir.path(), fs::perms::owner_all, fs::perm_options::add);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
            skipped += t.name + " could not be set up; ";
            continue;
        }
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the saving child ended with status " << status;
        const bool confirmed = printed.find(std::string(confirmation) + "\n") != std::string::npos;
        EXPECT_EQ(confirmed, !t.refused) << "printed: " << printed;
        EXPECT_EQ(entries(dir.path()), before) << "files came or went";
        if (t.oldFile) {
            EXPECT_EQ(readFile(dir.path() / dataFile), t.refused ? oldText : versionText(5));
        } else {
            EXPECT_EQ(readFile(dir.path() / dataFile / "inside"), "kept") << "the directory in the way changed";
        }
    }
    if (!skipped.empty()) GTEST_SKIP() << skipped;
}

}  // namespace
