// Saving on a full disk: a small tmpfs of the saving child's own
// (small_disk.hpp), holding the old file, sometimes the spare its save left
// beside it, and sometimes another file that fills the disk. Where the new
// data fits beside the old file, or in the spare and the free room, the
// file is replaced; where it does not, the old file stays whole and nothing
// is printed. The file is never rewritten where it is.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "save_versions.hpp"
#include "small_disk.hpp"
#include "spare_check.hpp"
#include "support.hpp"

using namespace saveversions;
using namespace smalldisk;
using sparecheck::spareOf;
using sparecheck::spareProblem;
namespace fs = std::filesystem;

namespace {

const std::string spareFile = spareOf(dataFile);

// Saves as F1 does, with standard output caught: whether it confirmed.
bool quietSave(int a, int b, const std::vector<std::string>& items) {
    std::ostringstream printed;
    std::streambuf* const out = std::cout.rdbuf(printed.rdbuf());
    saveItems(a, b, items);
    std::cout.rdbuf(out);
    // the list boxes print their numbers as they are made
    return printed.str().find(std::string(confirmation) + "\n") != std::string::npos;
}

// What a save left, in words, so that a table row reads as its outcome. A
// spare beside a data file is named with what is wrong with it, if anything.
std::string outcome(bool confirmed, const std::string& holds, const std::string& how,
                    const std::set<std::string>& names) {
    std::string s = confirmed ? "confirmed" : "nothing printed";
    s += "; the file holds " + holds;
    if (!how.empty()) s += ", " + how;
    s += "; in the directory:";
    for (const std::string& n : names) s += " " + n;
    return s;
}

struct DiskCase {
    const char* name;
    const char* options;     // of the tmpfs
    std::size_t oldSize;     // 0: no old file
    bool oldSaved;           // the old file is a save's, with the spare it left; else written as a plain file
    bool oldRemoved;         // then the old file is removed, its spare left
    std::size_t fillerSize;  // another file on the disk, 0: none
    std::size_t newSize;     // of the saved data
    bool lands;              // the save replaces the file
    bool spareAfter;         // a spare fit for the file lies beside it after the save
    // The save runs as user nobody in a directory it may write but not read,
    // and so cannot lock: its files are handed to nobody first (root only).
    bool unlocked = false;
};

// Plants the files, saves, and tells what came of it.
std::string saveOnSmallDisk(const fs::path& dir, const DiskCase& c) {
    const std::string why = mountSmallDisk(dir, c.options);
    if (!why.empty()) return why;
    if (::chdir(dir.c_str()) != 0) return "no chdir";
    const std::vector<std::string> oldItems =
        c.oldSize > 0 ? itemsOfSize(c.oldSize, 1, 1, 'o') : std::vector<std::string>{};
    const std::string oldText = c.oldSize > 0 ? textOf(1, 1, oldItems) : "";
    if (c.oldSize > 0 && !c.oldSaved && !writeText(dataFile, oldText)) return "the old file does not fit";
    if (c.oldSaved && (!quietSave(1, 1, oldItems) || spareProblem(dataFile) != ""))
        return "the old file's save left no spare: " + spareProblem(dataFile);
    if (c.oldRemoved) ::unlink(dataFile);
    const bool hasOld = c.oldSize > 0 && !c.oldRemoved;
    if (c.fillerSize > 0 && !writeText("filler", std::string(c.fillerSize, 'f'))) return "the filler does not fit";
    struct stat before {
    }, spareBefore{};
    if (hasOld && ::stat(dataFile, &before) != 0) return "no old file";
    ::lstat(spareFile.c_str(), &spareBefore);

    const std::vector<std::string> items = itemsOfSize(c.newSize, 2, 2, 'n');
    bool confirmed = false;
    if (c.unlocked) {
        const passwd* const who = support::nobody();
        if (::getuid() != 0 || who == nullptr) return std::string(skipMark) + "needs root and a user nobody";
        for (const char* n : {".", dataFile, spareFile.c_str()}) ::lchown(n, who->pw_uid, who->pw_gid);
        ::chmod(".", 0333);
        if (!support::become_nobody()) return "could not become nobody";
        confirmed = quietSave(2, 2, items);
        ::chmod(".", 0777);
    } else {
        confirmed = quietSave(2, 2, items);
    }

    struct stat after {};
    const bool exists = ::stat(dataFile, &after) == 0;
    const std::string now = readFile(dataFile);
    const std::string holds = !exists                      ? "nothing"
                              : now == textOf(2, 2, items) ? "the new data"
                              : hasOld && now == oldText   ? "the old data"
                                                           : std::to_string(now.size()) + " other bytes";
    const std::string how = !exists || !hasOld ? "" : after.st_ino == before.st_ino ? "the same file" : "a new file";
    std::set<std::string> names;
    struct stat spareAfter {};
    const bool spareChanged = ::lstat(spareFile.c_str(), &spareAfter) == 0 &&
                              (spareAfter.st_mode != spareBefore.st_mode || spareAfter.st_uid != spareBefore.st_uid);
    for (const auto& e : fs::directory_iterator(".")) {
        std::string n = e.path().filename().string();
        if (n == spareFile && exists && spareProblem(dataFile) != "") n += " (" + spareProblem(dataFile) + ")";
        // a spare with no file beside it belongs to no save
        if (n == spareFile && !exists && spareChanged) n += " (changed)";
        names.insert(n);
    }
    return outcome(confirmed, holds, how, names);
}

TEST(FullDiskSave, ReplacesTheFileWhereTheDataFitsBesideItOrInTheSpareAndElseKeepsTheOldFile) {
    // 64 KiB: sixteen pages; a 39,006-byte file takes ten of them, a spare
    // as many as its file rounded up to whole pages.
    const DiskCase cases[] = {
        // no spare: the new data needs room of its own
        {"no spare, the new data the same size as the old file", "size=64k", 39006, false, false, 0, 39006, false,
         false},
        {"no spare, the new data smaller than the old file", "size=64k", 39006, false, false, 0, 30000, false, false},
        {"no spare, the new data larger than the old file", "size=64k", 39006, false, false, 0, 50000, false, false},
        {"no spare, no inode left for a second file", "size=64k,nr_inodes=2", 500, false, false, 0, 900, false, false},
        {"no spare, the new data larger than the old file's place and the free room together", "size=64k", 20000, false,
         false, 40000, 30000, false, false},
        {"no old file and no room", "size=64k", 0, false, false, 40000, 30000, false, false},
        // five pages beside five, then five for the spare in the old file's place
        {"room for the new file beside the old one, and for the spare after", "size=64k", 20000, false, false, 0, 20000,
         true, true},
        // eight pages of room: the new file takes them, and the old file's two are too few for its spare
        {"room for the new file beside the old one, not for a spare after", "size=64k", 8000, false, false, 24576,
         30000, true, false},
        // the old file and its spare five pages each, the filler five, one page free
        {"the spare, the new data the same size", "size=64k", 20000, true, false, 20000, 20000, true, true},
        // four pages each, the filler six, two free: the spare grows by one, then the next spare too
        {"the spare, the new data a page longer: the spare grows into the free room", "size=64k", 16000, true, false,
         24576, 20000, true, true},
        {"the spare, the new data longer than the spare and the free room together", "size=64k", 16000, true, false,
         24576, 28000, false, true},
        // two pages each, the filler nine, three free: the spare takes five, the old file's two stay two
        {"the spare, no room left to make the next spare of the old file", "size=64k", 8000, true, false, 36864, 20000,
         true, false},
        // a spare takes the place of a file that is there, it makes no new one
        {"a spare but no old file", "size=64k", 20000, true, true, 20000, 30000, false, false},
        // another save that cannot lock either might be writing the spare at the same time
        {"the spare, in a directory that the saving user may not read and so cannot lock", "size=64k", 20000, true,
         false, 20000, 20000, false, true, true},
    };
    std::string skippedCases;
    for (const DiskCase& c : cases) {
        SCOPED_TRACE(c.name);
        support::TempDir dir;
        ASSERT_FALSE(dir.path().empty());
        const std::string got = support::inChild([&] { return saveOnSmallDisk(dir.path(), c); });
        unmountIfShown(dir.path());
        if (skipped(got)) {
            skippedCases += std::string(c.name) + ": " + got.substr(std::strlen(skipMark)) + "; ";
            continue;
        }
        const bool hasOld = c.oldSize > 0 && !c.oldRemoved;
        std::set<std::string> names;
        if (hasOld || c.lands) names.insert(dataFile);
        if (c.spareAfter || (c.oldSaved && !c.lands)) names.insert(spareFile);
        if (c.fillerSize > 0) names.insert("filler");
        const std::string holds = c.lands ? "the new data" : hasOld ? "the old data" : "nothing";
        const std::string how = !hasOld ? "" : c.lands ? "a new file" : "the same file";
        EXPECT_EQ(got, outcome(c.lands, holds, how, names));
    }
    if (!skippedCases.empty()) GTEST_SKIP() << "needs a tmpfs of its own: " << skippedCases;
}

// What lies at the spare's name when the disk has no room for a temporary
// file: only a file of one name takes the data. A file a link leads to, a
// file with a second name, a directory or a pipe is left as it is, and the
// save is refused.
TEST(FullDiskSave, OnADiskWithoutRoomOnlyAFileOfOneNameAtTheSparesNameTakesTheData) {
    const std::string fiveP(20480, 's');  // five pages
    const struct {
        const char* name;
        std::function<bool()> plant;  // what lies at the spare's name, and beside it
        std::size_t fillerSize;       // so that one page is left free
        bool lands;
    } cases[] = {
        // as a killed save leaves it: other bytes, other permissions
        {"a spare that a killed save left",
         [&] { return writeText(spareFile, fiveP) && ::chmod(spareFile.c_str(), 0600) == 0; }, 20000, true},
        {"a link to a file", [&] { return writeText("target", fiveP) && ::symlink("target", spareFile.c_str()) == 0; },
         20000, false},
        {"a file with a second name",
         [&] { return writeText(spareFile, fiveP) && ::link(spareFile.c_str(), "second") == 0; }, 20000, false},
        {"a directory", [] { return ::mkdir(spareFile.c_str(), 0755) == 0; }, 40960, false},
        {"a pipe", [] { return ::mkfifo(spareFile.c_str(), 0644) == 0; }, 40960, false},
    };
    std::string skippedCases;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        support::TempDir dir;
        ASSERT_FALSE(dir.path().empty());
        const std::string got = support::inChild([&]() -> std::string {
            const std::string why = mountSmallDisk(dir.path(), "size=64k");
            if (!why.empty()) return why;
            if (::chdir(dir.path().c_str()) != 0) return "no chdir";
            const std::string oldText = textOf(1, 1, itemsOfSize(20000, 1, 1, 'o'));
            if (!writeText(dataFile, oldText) || !c.plant() || !writeText("filler", std::string(c.fillerSize, 'f')))
                return "the files do not fit";
            // what lies there, but the data file and the spare's name, read back after the save
            const auto others = [] {
                std::string s;
                for (const char* n : {"target", "second"})
                    if (::access(n, F_OK) == 0) s += std::string(" ") + n + ": " + std::to_string(readFile(n).size());
                return s;
            };
            const std::string othersBefore = others();
            struct stat oldStat {};
            ::stat(dataFile, &oldStat);
            const mode_t oldMode = oldStat.st_mode;
            struct stat spareBefore {};
            ::lstat(spareFile.c_str(), &spareBefore);
            const std::vector<std::string> items = itemsOfSize(20000, 2, 2, 'n');
            const bool confirmed = quietSave(2, 2, items);
            std::string wrong;
            if (confirmed != c.lands) wrong += confirmed ? "confirmed; " : "nothing printed; ";
            if (readFile(dataFile) != (c.lands ? textOf(2, 2, items) : oldText))
                wrong += "the file holds neither the data expected; ";
            if (c.lands) {
                const std::string spare = spareProblem(dataFile);
                if (!spare.empty()) wrong += spare + "; ";
                struct stat now {};
                ::stat(dataFile, &now);
                if ((now.st_mode & 07777) != (oldMode & 07777))
                    wrong += "the file's mode went from " + sparecheck::modeText(oldMode) + " to " +
                             sparecheck::modeText(now.st_mode) + "; ";
            } else {
                struct stat spareAfter {};
                ::lstat(spareFile.c_str(), &spareAfter);
                if (spareAfter.st_ino != spareBefore.st_ino || spareAfter.st_mode != spareBefore.st_mode)
                    wrong += "the thing at the spare's name was replaced or changed; ";
                if (S_ISREG(spareBefore.st_mode) && readFile(spareFile) != fiveP)
                    wrong += "the file at the spare's name was written; ";
                if (::access("target", F_OK) == 0 && readFile("target") != fiveP)
                    wrong += "the file the link leads to was written; ";
            }
            if (others() != othersBefore) wrong += "the other names changed:" + others() + "; ";
            return wrong;
        });
        unmountIfShown(dir.path());
        if (skipped(got)) {
            skippedCases += std::string(c.name) + ": " + got.substr(std::strlen(skipMark)) + "; ";
            continue;
        }
        EXPECT_EQ(got, "");
    }
    if (!skippedCases.empty()) GTEST_SKIP() << "needs a tmpfs of its own: " << skippedCases;
}

// A reader that opened the file before a save that went through the spare
// reads the old version whole after it: the old file becomes the spare, and
// its bytes stay as they were until the save after.
TEST(FullDiskSave, AReaderThatOpenedTheFileBeforeASaveThroughTheSpareStillReadsTheOldVersion) {
    const struct {
        const char* name;
        std::size_t oldSize, newSize;
    } cases[] = {
        {"the new data shorter", 20000, 13000},
        {"the new data longer: the spare grows", 16000, 20000},
    };
    std::string skippedCases;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        support::TempDir dir;
        ASSERT_FALSE(dir.path().empty());
        const std::string got = support::inChild([&]() -> std::string {
            // the old file and its spare, and one page more than the longer data's growth needs
            const std::string why = mountSmallDisk(dir.path(), "size=48k");
            if (!why.empty()) return why;
            if (::chdir(dir.path().c_str()) != 0) return "no chdir";
            const std::vector<std::string> oldItems = itemsOfSize(c.oldSize, 1, 1, 'o');
            if (!quietSave(1, 1, oldItems)) return "the old file's save did not land";
            const std::size_t pages = (std::max(c.oldSize, c.newSize) + 4095) / 4096;
            if (!writeText("filler", std::string((12 - 2 * pages - 1) * 4096 - 100, 'f'))) return "no filler";
            std::ifstream reader(dataFile, std::ios::binary);
            struct stat spare {
            }, now{};
            ::stat(spareFile.c_str(), &spare);
            const std::vector<std::string> items = itemsOfSize(c.newSize, 2, 2, 'n');
            if (!quietSave(2, 2, items)) return "the save did not land";
            if (::stat(dataFile, &now) != 0 || now.st_ino != spare.st_ino)
                return "the save did not go through the spare";
            if (readFile(dataFile) != textOf(2, 2, items)) return "the file does not hold the new data";
            const std::string read((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
            const std::string oldText = textOf(1, 1, oldItems);
            return read == oldText ? ""
                                   : "the reader read " + std::to_string(read.size()) + " bytes, not the old version";
        });
        unmountIfShown(dir.path());
        if (skipped(got)) {
            skippedCases += std::string(c.name) + ": " + got.substr(std::strlen(skipMark)) + "; ";
            continue;
        }
        EXPECT_EQ(got, "");
    }
    if (!skippedCases.empty()) GTEST_SKIP() << "needs a tmpfs of its own: " << skippedCases;
}

// Save after save on a disk with room for the file and its spare alone:
// each one lands through the spare, whose blocks go back and forth between
// the two names, and each leaves a spare fit for the next.
TEST(FullDiskSave, SaveAfterSaveLandsThroughTheSpareOnADiskWithRoomForOneCopyAndTheSpare) {
    support::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string got = support::inChild([&]() -> std::string {
        // five pages for the file, five for the spare, one free
        const std::string why = mountSmallDisk(dir.path(), "size=44k");
        if (!why.empty()) return why;
        if (::chdir(dir.path().c_str()) != 0) return "no chdir";
        if (!quietSave(0, 0, itemsOfSize(20000, 0, 0, 'a'))) return "the first save did not land";
        std::string wrong;
        for (int k = 1; k <= 8; ++k) {
            // sizes that go up and down within the five pages
            const std::vector<std::string> items =
                itemsOfSize(16500 + 450 * (k % 8), k, -k, static_cast<char>('a' + k));
            struct stat before {};
            ::stat(dataFile, &before);
            const bool confirmed = quietSave(k, -k, items);
            struct stat after {};
            ::stat(dataFile, &after);
            std::set<std::string> names;
            for (const auto& e : fs::directory_iterator(".")) names.insert(e.path().filename().string());
            if (!confirmed) wrong += "save " + std::to_string(k) + " printed nothing; ";
            if (readFile(dataFile) != textOf(k, -k, items))
                wrong += "save " + std::to_string(k) + " is not in the file; ";
            if (after.st_ino == before.st_ino) wrong += "save " + std::to_string(k) + " rewrote the file in place; ";
            if (names != std::set<std::string>{dataFile, spareFile})
                wrong += "after save " + std::to_string(k) + " the directory holds " + std::to_string(names.size()) +
                         " names; ";
            const std::string spare = spareProblem(dataFile);
            if (!spare.empty()) wrong += "after save " + std::to_string(k) + ": " + spare + "; ";
        }
        return wrong;
    });
    unmountIfShown(dir.path());
    if (skipped(got)) GTEST_SKIP() << "needs a tmpfs of its own: " << got.substr(std::strlen(skipMark));
    EXPECT_EQ(got, "");
}

}  // namespace
