// Saves of one widgetItems.txt by several processes at once. Each child
// saves its own numbered versions in a loop; its standard output checks, at
// the moment a confirmation is printed, that the file holds exactly what
// that save wrote. The parent reads the file all the while: it must always
// be one whole version. On a small disk with room for the file and its
// spare alone every save goes through the spare, which the lock keeps to
// one save at a time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "save_versions.hpp"
#include "small_disk.hpp"
#include "spare_check.hpp"
#include "support.hpp"

using namespace saveversions;
namespace fs = std::filesystem;

namespace {

// Standard output of a saving child: every confirmation printed is checked
// against the file on the spot, while the save that prints it is still
// going on.
class ConfirmationCheck : public std::streambuf {
public:
    std::string expected;  // what the save under way writes
    int confirmed = 0;
    int wrong = 0;
    std::string firstWrong;

protected:
    int overflow(int c) override {
        if (c != traits_type::eof()) pending += static_cast<char>(c);
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        pending.append(s, static_cast<std::size_t>(n));
        return n;
    }
    int sync() override {
        const std::string line = std::string(confirmation) + "\n";
        for (std::size_t at; (at = pending.find(line)) != std::string::npos; pending.erase(0, at + line.size())) {
            ++confirmed;
            const std::string now = readFile(dataFile);
            if (now == expected) continue;
            if (++wrong == 1) {
                const long long k = wholeVersion(now);
                firstWrong = k < 0 ? "a file that is no whole version (" + std::to_string(now.size()) + " bytes)"
                                   : "version " + std::to_string(k);
            }
        }
        return 0;
    }

private:
    std::string pending;
};

long long versionOf(int child, int save) { return (child + 1) * 1000000LL + save; }

// Runs in the child: saves versions 0 … saves-1 of this child, then reports
// "confirmed wrong first-wrong" through fd.
[[noreturn]] void saveLoop(const fs::path& dir, int child, int saves, int fd) {
    if (::chdir(dir.c_str()) != 0) ::_exit(2);
    ConfirmationCheck check;
    std::cout.rdbuf(&check);
    for (int i = 0; i < saves; ++i) {
        check.expected = versionText(versionOf(child, i));
        saveVersion(versionOf(child, i));
    }
    const std::string report =
        std::to_string(check.confirmed) + " " + std::to_string(check.wrong) + " " + check.firstWrong;
    const bool sent = ::write(fd, report.data(), report.size()) == static_cast<ssize_t>(report.size());
    ::_exit(sent ? 0 : 3);
}

// The file's bytes as one open file gives them; changed: that file was
// written or cut while they were read.
std::string readWhile(const std::string& path, bool* changed) {
    *changed = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "";
    struct stat before {
    }, after{};
    ::fstat(fd, &before);
    std::string got;
    char buf[8192];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
    ::fstat(fd, &after);
    ::close(fd);
    *changed = before.st_size != after.st_size || before.st_mtim.tv_sec != after.st_mtim.tv_sec ||
               before.st_mtim.tv_nsec != after.st_mtim.tv_nsec;
    return got;
}

struct SaveRace {
    int children;
    int saves;       // each
    bool smallDisk;  // a disk with room for the file and its spare only, so that every save goes through the spare
};

// The largest of the versions a race saves, in bytes.
std::size_t largestVersion(const SaveRace& c) {
    std::size_t most = 0;
    for (int child = 0; child < c.children; ++child)
        for (int i = 0; i < c.saves; ++i) most = std::max(most, versionText(versionOf(child, i)).size());
    return most;
}

// Runs the race in dir: what went wrong, "" when nothing did.
std::string race(const fs::path& dir, const SaveRace& c) {
    const fs::path file = dir / dataFile;
    if (c.smallDisk) {
        // A first save, with its spare, before the race: a spare replaces a file that is there.
        const std::string first = support::inChild([&] {
            if (::chdir(dir.c_str()) != 0) return std::string("no chdir");
            std::ostringstream quiet;
            std::cout.rdbuf(quiet.rdbuf());
            saveVersion(0);
            return sparecheck::spareProblem(dataFile);
        });
        if (!first.empty()) return "the first save: " + first;
        // no room for a temporary file of even the smallest version
        struct statvfs disk {};
        if (::statvfs(dir.c_str(), &disk) != 0 || disk.f_bavail * disk.f_frsize >= versionText(0).size())
            return "the disk has room for a temporary file";
    }
    std::vector<pid_t> pids;
    std::vector<int> reports;
    std::cout.flush();
    std::fflush(nullptr);
    for (int child = 0; child < c.children; ++child) {
        int fds[2];
        if (::pipe(fds) != 0) return "no pipe";
        const pid_t pid = ::fork();
        if (pid == -1) return "no fork";
        if (pid == 0) {
            ::close(fds[0]);
            saveLoop(dir, child, c.saves, fds[1]);
        }
        ::close(fds[1]);
        pids.push_back(pid);
        reports.push_back(fds[0]);
    }

    // Meanwhile: whatever the file holds is one whole save of one of the
    // children, or the first save before the race. On the small disk the
    // blocks of the file go back and forth between its name and the spare's:
    // a read that lasted while the file it had opened was written again as
    // the spare read no one moment of the name, and is not counted.
    std::string wrong;
    int reads = 0, torn = 0, outlasted = 0;
    std::string tornExample;
    for (std::size_t running = pids.size(); running > 0;) {
        bool changed = false;
        const std::string now = readWhile(file.string(), &changed);
        if (c.smallDisk && changed) {
            ++outlasted;
        } else if (!now.empty()) {
            ++reads;
            const long long k = wholeVersion(now);
            if ((k < 0 || k / 1000000 > c.children || (k / 1000000 < 1 && !(c.smallDisk && k == 0))) && ++torn == 1)
                tornExample = std::to_string(now.size()) + " bytes beginning \"" + now.substr(0, 20) + "\"";
        } else if (c.smallDisk && ++torn == 1) {
            tornExample = "no file";
        }
        running = 0;
        for (pid_t& pid : pids) {
            if (pid == 0) continue;
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                    wrong += "a child ended with " + std::to_string(status) + "; ";
                pid = 0;
            } else {
                ++running;
            }
        }
    }
    if (outlasted > 0) std::fprintf(stderr, "%d of the reads outlasted a save of the file they read\n", outlasted);
    if (torn > 0)
        wrong += std::to_string(torn) + " of " + std::to_string(reads) +
                 " reads while saving found no whole save, e.g. " + tornExample + "; ";

    for (int child = 0; child < c.children; ++child) {
        std::string report;
        char buf[512];
        for (ssize_t n; (n = ::read(reports[child], buf, sizeof buf)) > 0;)
            report.append(buf, static_cast<std::size_t>(n));
        ::close(reports[child]);
        int confirmed = -1, bad = -1;
        char first[200] = "";
        std::sscanf(report.c_str(), "%d %d %199[^\n]", &confirmed, &bad, first);
        if (confirmed != c.saves)
            wrong += "child " + std::to_string(child) + ": " + std::to_string(c.saves - confirmed) +
                     " saves that said nothing; ";
        if (bad != 0)
            wrong += "child " + std::to_string(child) + ": " + std::to_string(bad) +
                     " confirmations while the file held another save's data, the first time " + first + "; ";
    }

    // The last save of all is the last one of some child.
    const long long last = wholeVersion(readFile(file.string()));
    if (last < 0 || last % 1000000 != c.saves - 1) wrong += "the file holds version " + std::to_string(last) + "; ";
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    if (names != std::set<std::string>{dataFile, sparecheck::spareOf(dataFile)})
        wrong += "files came or went beside the data file and its spare: " + std::to_string(names.size()) + " names; ";
    const std::string here = fs::current_path().string();
    if (::chdir(dir.c_str()) == 0) {
        const std::string spare = sparecheck::spareProblem(dataFile);
        if (!spare.empty()) wrong += spare + "; ";
        if (::chdir(here.c_str()) != 0) wrong += "no way back to " + here + "; ";
    }
    return wrong;
}

TEST(ConcurrentSave, EveryConfirmedSaveHeldTheFileAndTheFileIsAlwaysOneWholeSave) {
    const SaveRace cases[] = {{2, 100, false}, {8, 40, false}, {4, 25, true}};
    std::string skipped;
    for (const SaveRace& c : cases) {
        SCOPED_TRACE(std::to_string(c.children) + " processes saving " + std::to_string(c.saves) + " times each" +
                     (c.smallDisk ? " on a disk with room for one copy and the spare" : ""));
        support::TempDir dir;
        ASSERT_FALSE(dir.path().empty());
        if (!c.smallDisk) {
            EXPECT_EQ(race(dir.path(), c), "");
            continue;
        }
        // The file and its spare in whole pages of 4 KiB, and two pages free: a little growth fits in them.
        const std::size_t pages = (largestVersion(c) + 4095) / 4096;
        const std::string size = "size=" + std::to_string((2 * pages + 2) * 4) + "k";
        const std::string got = support::inChild([&] {
            const std::string why = smalldisk::mountSmallDisk(dir.path(), size);
            return why.empty() ? race(dir.path(), c) : why;
        });
        smalldisk::unmountIfShown(dir.path());
        if (smalldisk::skipped(got)) {
            skipped += got.substr(std::strlen(smalldisk::skipMark));
            continue;
        }
        EXPECT_EQ(got, "");
    }
    if (!skipped.empty()) GTEST_SKIP() << "needs a tmpfs of its own: " << skipped;
}

}  // namespace
