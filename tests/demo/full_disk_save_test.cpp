// Saving on a full disk: a small tmpfs, mounted in a mount namespace of the
// saving child's own (so that nothing outlives the child), holding the old
// file and sometimes another one that fills it. Where the new data fits in
// the old file's place the file is rewritten there; where it does not, the
// old file stays whole and nothing is printed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "save_versions.hpp"
#include "support.hpp"

using namespace saveversions;
namespace fs = std::filesystem;

namespace {

const char* const skipMark = "SKIP ";

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.flush();
    return static_cast<bool>(out);
}

// In the child: a mount namespace of its own (root's, or one in a user
// namespace of its own otherwise) with a tmpfs at dir. An empty string when
// that worked, else why not.
std::string mountSmallDisk(const fs::path& dir, const std::string& options) {
    if (::getuid() != 0) {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return std::string("no user namespace: ") + std::strerror(errno);
        if (!writeText("/proc/self/setgroups", "deny") ||
            !writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return "no identity in the user namespace";
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return std::string("no mount namespace: ") + std::strerror(errno);
    }
    // Keeps the tmpfs from showing outside this namespace. Inside a chroot
    // "/" is no mount point and this fails; a tmpfs that shows outside then
    // is unmounted there by the parent (shownOutside).
    ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0)
        return std::string("no tmpfs: ") + std::strerror(errno);
    return "";
}

// Whether dir is a mount point of this process's namespace.
bool shownOutside(const fs::path& dir) {
    struct stat here {
    }, above{};
    return ::stat(dir.c_str(), &here) == 0 && ::stat((dir / "..").c_str(), &above) == 0 && here.st_dev != above.st_dev;
}

// Widgets whose data file is exactly size bytes (more than the two values
// take): the values, then items of letter.
std::vector<std::string> itemsOfSize(std::size_t size, int a, int b, char letter) {
    std::size_t left = size - (std::to_string(a) + "\n" + std::to_string(b) + "\n").size();
    std::vector<std::string> items;
    for (; left >= 100; left -= 100) items.push_back(std::string(99, letter));
    if (left > 0) items.push_back(std::string(left - 1, letter));
    return items;
}

std::string textOf(int a, int b, const std::vector<std::string>& items) {
    std::string s = std::to_string(a) + "\n" + std::to_string(b) + "\n";
    for (const std::string& item : items) s += item + "\n";
    return s;
}

// What a save left, in words, so that a table row reads as its outcome.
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
    std::size_t fillerSize;  // another file on the disk, 0: none
    std::size_t newSize;     // of the saved data
    bool fits;               // the save lands
};

// Plants the files, saves, and tells what came of it.
std::string saveOnSmallDisk(const fs::path& dir, const DiskCase& c) {
    const std::string why = mountSmallDisk(dir, c.options);
    if (!why.empty()) return skipMark + why;
    if (::chdir(dir.c_str()) != 0) return "no chdir";
    const std::string oldText = c.oldSize > 0 ? textOf(1, 1, itemsOfSize(c.oldSize, 1, 1, 'o')) : "";
    if (c.oldSize > 0 && !writeText(dataFile, oldText)) return "the old file does not fit";
    if (c.fillerSize > 0 && !writeText("filler", std::string(c.fillerSize, 'f'))) return "the filler does not fit";
    struct stat before {};
    if (c.oldSize > 0 && ::stat(dataFile, &before) != 0) return "no old file";

    const std::vector<std::string> items = itemsOfSize(c.newSize, 2, 2, 'n');
    std::ostringstream printed;
    std::streambuf* const out = std::cout.rdbuf(printed.rdbuf());
    saveItems(2, 2, items);
    std::cout.rdbuf(out);

    struct stat after {};
    const bool exists = ::stat(dataFile, &after) == 0;
    const std::string now = readFile(dataFile);
    const std::string holds = !exists                           ? "nothing"
                              : now == textOf(2, 2, items)      ? "the new data"
                              : c.oldSize > 0 && now == oldText ? "the old data"
                                                                : std::to_string(now.size()) + " other bytes";
    const std::string how = !exists || c.oldSize == 0       ? ""
                            : after.st_ino == before.st_ino ? "the same file"
                                                            : "a new file";
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.insert(e.path().filename().string());
    // the list boxes print their numbers as they are made
    return outcome(printed.str().find(std::string(confirmation) + "\n") != std::string::npos, holds, how, names);
}

TEST(FullDiskSave, RewritesInPlaceWhereTheDataFitsThereAndElseKeepsTheOldFile) {
    // 64 KiB: sixteen pages; a 39,006-byte file takes ten of them.
    const DiskCase cases[] = {
        {"the same size as the old file", "size=64k", 39006, 0, 39006, true},
        {"larger than the old file, within the room beside it", "size=64k", 39006, 0, 50000, true},
        {"smaller than the old file", "size=64k", 39006, 0, 30000, true},
        {"no inode left for a second file", "size=64k,nr_inodes=2", 500, 0, 900, true},
        // the old file's five pages and one free page: the new data needs eight
        {"larger than the old file's place and the free room together", "size=64k", 20000, 40000, 30000, false},
        {"no old file and no room", "size=64k", 0, 40000, 30000, false},
    };
    std::string skipped;
    for (const DiskCase& c : cases) {
        SCOPED_TRACE(c.name);
        support::TempDir dir;
        ASSERT_FALSE(dir.path().empty());
        const std::string got = support::inChild([&] { return saveOnSmallDisk(dir.path(), c); });
        if (shownOutside(dir.path())) ::umount2(dir.path().c_str(), MNT_DETACH);
        if (got.rfind(skipMark, 0) == 0) {
            skipped += std::string(c.name) + ": " + got.substr(std::strlen(skipMark)) + "; ";
            continue;
        }
        std::set<std::string> names;
        if (c.oldSize > 0 || c.fits) names.insert(dataFile);
        if (c.fillerSize > 0) names.insert("filler");
        const std::string holds = c.fits ? "the new data" : c.oldSize > 0 ? "the old data" : "nothing";
        const std::string how = c.oldSize == 0 ? "" : "the same file";
        EXPECT_EQ(got, outcome(c.fits, holds, how, names));
    }
    if (!skipped.empty()) GTEST_SKIP() << "needs a tmpfs of its own: " << skipped;
}

}  // namespace
