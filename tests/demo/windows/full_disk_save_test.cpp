// Saving on a full disk, on Windows: where the new data does not fit beside
// the old file, the old file stays whole and the same file, the temporary
// copy is gone, and nothing is printed; where it fits, the save lands. The
// disk is a small one of the test's own, named in VELORINTH_SMALL_DISK
// (on_small_disk.sh mounts one for a run under Wine); without one the test
// is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "save_child.hpp"
#include "save_versions.hpp"

using namespace saveversions;
namespace fs = std::filesystem;

namespace {

// Writes size bytes, or as many as fit; how many went in.
unsigned long long fill(const wchar_t* name, unsigned long long size) {
    const HANDLE h = ::CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 0;
    const std::string block(4096, 'f');
    unsigned long long done = 0;
    while (done < size) {
        const DWORD want = static_cast<DWORD>(std::min<unsigned long long>(block.size(), size - done));
        DWORD n = 0;
        if (!::WriteFile(h, block.data(), want, &n, nullptr) || n == 0) break;
        done += n;
    }
    ::FlushFileBuffers(h);
    ::CloseHandle(h);
    return done;
}

unsigned long long freeBytes() {
    ULARGE_INTEGER avail{};
    return ::GetDiskFreeSpaceExW(L".", &avail, nullptr, nullptr) ? avail.QuadPart : 0;
}

bool sameFile(const wchar_t* name, const BY_HANDLE_FILE_INFORMATION& before) {
    const HANDLE h = ::CreateFileW(name, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    BY_HANDLE_FILE_INFORMATION now{};
    const bool ok = h != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(h, &now);
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    return ok && now.nFileIndexHigh == before.nFileIndexHigh && now.nFileIndexLow == before.nFileIndexLow;
}

TEST(WindowsFullDiskSave, WhereNoSecondCopyFitsTheOldFileStaysWhole) {
    const char* const disk = std::getenv("VELORINTH_SMALL_DISK");
    if (!disk || !*disk) GTEST_SKIP() << "no small disk named in VELORINTH_SMALL_DISK";
    const fs::path home = fs::current_path();
    fs::current_path(disk);
    const struct {
        const char* name;
        std::size_t oldSize;          // 0: no old file
        unsigned long long roomLeft;  // on the disk once the old file is there; ~0: as it comes
        std::size_t newSize;
        bool fits;
    } cases[] = {
        {"room for the new data beside the old", 40000, ~0ULL, 60000, true},
        {"room for a part of the new data", 40000, 16384, 60000, false},
        {"no room at all", 40000, 0, 60000, false},
        {"no room at all and no old file", 0, 0, 60000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
        const std::string oldText = c.oldSize > 0 ? textOf(1, 1, itemsOfSize(c.oldSize, 1, 1, 'o')) : "";
        std::set<std::string> before;
        BY_HANDLE_FILE_INFORMATION oldFile{};
        if (c.oldSize > 0) {
            std::ofstream(dataFile, std::ios::binary) << oldText;
            ASSERT_EQ(readFile(dataFile), oldText) << "the old file does not fit";
            const HANDLE h = ::CreateFileW(L"widgetItems.txt", FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(h, INVALID_HANDLE_VALUE);
            ::GetFileInformationByHandle(h, &oldFile);
            ::CloseHandle(h);
            before.insert(dataFile);
        }
        if (c.roomLeft != ~0ULL) {
            const unsigned long long room = freeBytes();
            ASSERT_GT(room, c.roomLeft) << "the disk is too small for this case";
            fill(L"filler", room - c.roomLeft);
            // a disk that takes no more says so only once it is full
            if (c.roomLeft == 0) fill(L"filler2", ~0ULL);
            ASSERT_LE(freeBytes(), c.roomLeft + 4096);
            for (const auto& e : fs::directory_iterator(".")) before.insert(e.path().filename().string());
        }

        const std::vector<std::string> items = itemsOfSize(c.newSize, 2, 2, 'n');
        std::ostringstream printed;
        std::streambuf* const out = std::cout.rdbuf(printed.rdbuf());
        saveItems(2, 2, items);
        std::cout.rdbuf(out);

        std::set<std::string> after;
        for (const auto& e : fs::directory_iterator(".")) after.insert(e.path().filename().string());
        const bool confirmed = printed.str().find(std::string(confirmation) + "\n") != std::string::npos;
        EXPECT_EQ(confirmed, c.fits) << "printed: " << printed.str();
        if (c.fits) {
            EXPECT_EQ(readFile(dataFile), textOf(2, 2, items));
            EXPECT_EQ(after, std::set<std::string>{dataFile});
        } else {
            EXPECT_EQ(after, before) << "files came or went: a temporary copy is left, or the old file is gone";
            if (c.oldSize > 0) {
                EXPECT_TRUE(readFile(dataFile) == oldText) << "the old file changed";
                EXPECT_TRUE(sameFile(L"widgetItems.txt", oldFile)) << "another file at the name";
            }
        }
    }
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    fs::current_path(home);
}

}  // namespace
