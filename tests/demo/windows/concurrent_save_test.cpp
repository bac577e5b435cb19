// Saves of one widgetItems.txt by several processes at once, on Windows.
// Each child saves its own numbered versions; at the moment a confirmation
// is printed it checks that the file holds exactly what that save wrote.
// The parent reads the file all the while, as another program would: it
// must always be one whole version, and there once the first save is done.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "save_child.hpp"
#include "save_versions.hpp"
#include "support.hpp"

using namespace saveversions;
using savechild::Child;
namespace fs = std::filesystem;

namespace {

// The directory's path with its own name in capitals: the same directory
// to the file system, another spelling to anything that compares names.
fs::path otherSpelling(const fs::path& dir) {
    std::string name = dir.filename().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return dir.parent_path() / name;
}

TEST(WindowsConcurrentSave, EveryConfirmedSaveHeldTheFileAndTheFileIsAlwaysOneWholeSave) {
    const struct {
        int children;
        int saves;              // each
        bool spelledOtherwise;  // every other child names its working directory in capitals
    } cases[] = {{2, 100, false}, {8, 30, false}, {4, 40, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.children) + " processes saving " + std::to_string(c.saves) + " times each" +
                     (c.spelledOtherwise ? ", half of them in a directory spelled in capitals" : ""));
        support::TempDir dir;
        ASSERT_FALSE(dir.path().empty());
        const fs::path file = dir.path() / dataFile;
        if (c.spelledOtherwise) {
            ASSERT_TRUE(fs::is_directory(otherSpelling(dir.path())));
        }

        std::vector<std::unique_ptr<Child>> children;
        for (int child = 0; child < c.children; ++child) {
            const fs::path where = c.spelledOtherwise && child % 2 ? otherSpelling(dir.path()) : dir.path();
            children.push_back(
                std::make_unique<Child>("checked " + std::to_string(child) + " " + std::to_string(c.saves), where));
            ASSERT_TRUE(children.back()->started());
        }
        std::vector<HANDLE> running;
        for (const auto& child : children) running.push_back(child->handle());

        // Meanwhile: whatever the file holds is one whole save of one of the
        // children, and once it is there it stays there.
        int reads = 0, torn = 0, missing = 0;
        bool seen = false;
        std::string tornExample;
        while (::WaitForMultipleObjects(static_cast<DWORD>(running.size()), running.data(), TRUE, 0) == WAIT_TIMEOUT) {
            std::string now;
            const DWORD err = savechild::readShared(file, &now);
            if (err != ERROR_SUCCESS) {
                missing += seen;
                continue;
            }
            seen = true;
            ++reads;
            const long long k = wholeVersion(now);
            if ((k < 0 || k / 1000000 < 1 || k / 1000000 > c.children) && ++torn == 1)
                tornExample = std::to_string(now.size()) + " bytes beginning \"" + now.substr(0, 20) + "\"";
        }
        EXPECT_GT(reads, 0) << "the file was never read while the children saved";
        EXPECT_EQ(torn, 0) << "of " << reads << " reads while saving, e.g. " << tornExample;
        EXPECT_EQ(missing, 0) << "times the file could not be opened after it was there";

        for (int child = 0; child < c.children; ++child) {
            const std::string report = children[child]->readAll();
            EXPECT_EQ(children[child]->wait(), 0) << "child " << child;
            int confirmed = -1, wrong = -1;
            char first[200] = "";
            std::sscanf(report.c_str(), "%d %d %199[^\n]", &confirmed, &wrong, first);
            EXPECT_EQ(confirmed, c.saves) << "child " << child << ": saves that said nothing";
            EXPECT_EQ(wrong, 0) << "child " << child << ": confirmations while the file held another save's data, "
                                << "the first time " << first;
        }

        // The last save of all is the last one of some child.
        const long long last = wholeVersion(readFile(file.string()));
        EXPECT_TRUE(last >= 0 && last % 1000000 == c.saves - 1) << "the file holds version " << last;
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename().string());
        EXPECT_EQ(names, std::set<std::string>{dataFile}) << "files came or went beside the data file";
    }
}

}  // namespace
