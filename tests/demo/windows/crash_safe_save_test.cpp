// Saving that survives being killed, on Windows. A child process saves
// version after version of the data and is ended with TerminateProcess at
// random moments: every time, widgetItems.txt holds one whole version, and
// nothing but it and at most one temporary file, the killed save's, lies
// beside it; the next save removes that one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "save_child.hpp"
#include "save_versions.hpp"
#include "support.hpp"

using namespace saveversions;
using savechild::Child;
namespace fs = std::filesystem;

namespace {

// A save's own temporary file: the data file's name, ".tmp." and six letters or digits.
bool isTemporary(const std::string& name) {
    const std::string head = std::string(dataFile) + ".tmp.";
    return name.size() == head.size() + 6 && name.compare(0, head.size(), head) == 0 &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(head.size()), name.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0; });
}

// How many confirmations a child printed (the list boxes print their sizes too).
int confirmations(const std::string& printed) {
    const std::string line = std::string(confirmation) + "\n";
    int n = 0;
    for (std::size_t at = printed.find(line); at != std::string::npos; at = printed.find(line, at + 1)) ++n;
    return n;
}

std::set<std::string> entries(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
}

TEST(WindowsCrashSafeSave, KilledAtRandomMomentsLeavesOneWholeVersion) {
    support::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const fs::path file = dir.path() / dataFile;
    // A first whole version, so that there is always one to find.
    {
        Child first("once 0", dir.path());
        ASSERT_TRUE(first.started());
        EXPECT_EQ(confirmations(first.readAll()), 1);
        ASSERT_EQ(first.wait(), 0);
    }
    ASSERT_EQ(readFile(file.string()), versionText(0));

    std::mt19937 rng(4242);
    long long newest = 0;
    int midSave = 0, advanced = 0;
    const int kills = 150;
    for (int round = 1; round <= kills; ++round) {
        const long long base = round * 1000000LL;
        Child child("forever " + std::to_string(base), dir.path());
        ASSERT_TRUE(child.started()) << "round " << round;
        ASSERT_EQ(child.read(1), "r") << "round " << round;
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 40000));
        ASSERT_TRUE(child.kill()) << "round " << round << ": the child was not running to the end";

        const std::set<std::string> found = entries(dir.path());
        int temporaries = 0;
        for (const std::string& name : found) {
            EXPECT_TRUE(name == dataFile || isTemporary(name)) << "round " << round << ": " << name << " was left";
            temporaries += isTemporary(name);
        }
        // the next save removes what a killed one left
        EXPECT_LE(temporaries, 1) << "round " << round << ": temporary files of earlier saves are still there";
        midSave += temporaries > 0;
        std::string text;
        ASSERT_EQ(savechild::readShared(file, &text), static_cast<DWORD>(ERROR_SUCCESS))
            << "round " << round << ": the data file is gone";
        const long long k = wholeVersion(text);
        ASSERT_GE(k, 0) << "round " << round << ": the file is no whole version (" << text.size() << " bytes)";
        // The version is the one seen last, or one the child just killed wrote after it.
        ASSERT_TRUE(k == newest || (k >= base && k > newest))
            << "round " << round << ": version " << k << " after " << newest;
        advanced += k != newest;
        newest = k;
    }
    std::fprintf(stderr, "%d kills survived: %d during a save (the temporary file present), %d after new versions\n",
                 kills, midSave, advanced);
    EXPECT_GT(midSave, 0) << "no kill landed inside a save: the test proved nothing about torn files";
    EXPECT_GT(advanced, 0) << "no child saved before it was killed";

    // One whole save after the last kill: its file alone is left.
    Child last("once 7", dir.path());
    EXPECT_EQ(confirmations(last.readAll()), 1);
    EXPECT_EQ(last.wait(), 0);
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{dataFile}) << "a killed save's temporary file is still there";
    EXPECT_EQ(readFile(file.string()), versionText(7));
}

}  // namespace
