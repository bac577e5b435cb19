// Saving that survives being killed and being refused. A child process saves
// version after version of the data and is killed with SIGKILL at random
// moments: every time, widgetItems.txt holds one whole version, and nothing
// but it, its spare and at most one temporary file, the killed save's, lies
// beside it. Then one save killed at each of its system calls in turn, on a
// small disk with room for two copies and on one with room for one copy and
// the spare. Then files that cannot be written: a full disk, a read-only
// directory, directories in the way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "save_versions.hpp"
#include "small_disk.hpp"
#include "spare_check.hpp"
#include "support.hpp"
#include "syscall_trace.hpp"

using namespace support;
using namespace saveversions;
namespace fs = std::filesystem;

namespace {

const std::string spareFile = sparecheck::spareOf(dataFile);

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
            EXPECT_TRUE(name == dataFile || name == spareFile || isTemporary(name))
                << "round " << round << ": " << name << " was left";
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

// ---- One save killed at each of its system calls ----------------------------

// In a child: renameat2 with RENAME_EXCHANGE fails with EINVAL from here on,
// as on a file system that cannot swap two names. False where no filter
// for this processor is written here, or it cannot be set.
bool refuseExchange() {
#if defined(__x86_64__)
    const __u32 arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    const __u32 arch = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
    // the flags are the fifth argument; the filter reads its low word
    const __u32 flags = offsetof(seccomp_data, args[4]) + (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 4 : 0);
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, flags),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, RENAME_EXCHANGE, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// A call that renames: a plain rename, or renameat2 with its flags.
bool isRename(const syscalltrace::Call& c, unsigned* flags) {
    *flags = 0;
#ifdef SYS_rename
    if (c.nr == SYS_rename) return true;
#endif
#ifdef SYS_renameat
    if (c.nr == SYS_renameat) return true;
#endif
    if (c.nr != SYS_renameat2) return false;
    *flags = static_cast<unsigned>(c.args[4]);
    return true;
}

// How the renames of a save went, in the order made: "rename" and
// "exchange" for those that took place, "exchange refused" for one that
// failed with EINVAL.
std::string renamesOf(const std::vector<syscalltrace::Call>& done) {
    std::string s;
    for (const syscalltrace::Call& c : done) {
        unsigned flags = 0;
        if (!isRename(c, &flags)) continue;
        const char* const kind = flags & RENAME_EXCHANGE ? "exchange" : "rename";
        if (c.ret == 0)
            s += std::string(s.empty() ? "" : ", ") + kind;
        else if (c.ret == -EINVAL)
            s += std::string(s.empty() ? "" : ", ") + kind + " refused";
    }
    return s;
}

struct KillCase {
    const char* name;
    const char* disk;               // the tmpfs's options
    std::size_t oldSize;            // the old file
    bool oldSaved;                  // written by a save, with the spare it left; else a plain file
    std::size_t fillerSize;         // another file on the disk, 0: none
    std::size_t newSize, nextSize;  // the save killed, and the one after it
    bool noExchange;                // every save runs under refuseExchange()
    const char* renames;            // what the save, not killed, does (renamesOf)
};

// The names a save may leave: the file, its spare, the filler and at most
// one temporary file. "" when that is all, else what else is there.
std::string strayNames(bool temporaryAllowed) {
    std::string s;
    int temporaries = 0;
    for (const std::string& n : entries(".")) {
        if (n == dataFile || n == spareFile || n == "filler") continue;
        if (isTemporary(n) && ++temporaries == 1 && temporaryAllowed) continue;
        s += " " + n;
    }
    return s;
}

// In a child with a small disk of its own at dir: for n = 1, 2, 3 … puts
// the old file back (and its spare, and the filler), runs the new save in a
// traced child killed as it enters its n-th system call, and checks what
// it left; then lets a save of the next data run to its end and checks
// that. Stops when the save ran to its end before its n-th call. Hands
// back what went wrong, "" when nothing did.
std::string killAtEveryCall(const fs::path& dir, const KillCase& c, long* points) {
    const std::string why = smalldisk::mountSmallDisk(dir, c.disk);
    if (!why.empty()) return why;
    if (::chdir(dir.c_str()) != 0) return "no chdir";
    if (c.noExchange) {
        // the filter is tried in a child of its own, so that the planting saves below run without it
        const std::string tried = support::inChild([] { return refuseExchange() ? "" : "no"; });
        if (!tried.empty()) return std::string(smalldisk::skipMark) + "no seccomp filter for renameat2 here";
    }
    const std::vector<std::string> oldItems = itemsOfSize(c.oldSize, 1, 1, 'o');
    const std::vector<std::string> newItems = itemsOfSize(c.newSize, 2, 2, 'n');
    const std::vector<std::string> nextItems = itemsOfSize(c.nextSize, 3, 3, 'x');
    const std::string oldText = textOf(1, 1, oldItems), newText = textOf(2, 2, newItems);
    const std::string nextText = textOf(3, 3, nextItems);

    const auto plant = [&]() -> std::string {
        for (const std::string& n : entries(".")) ::unlink(n.c_str());
        if (c.oldSaved) {
            std::ostringstream quiet;
            std::streambuf* const out = std::cout.rdbuf(quiet.rdbuf());
            saveItems(1, 1, oldItems);
            std::cout.rdbuf(out);
            if (!sparecheck::spareProblem(dataFile).empty()) return "the old save left no spare";
        } else if (!smalldisk::writeText(dataFile, oldText)) {
            return "the old file does not fit";
        }
        if (c.fillerSize > 0 && !smalldisk::writeText("filler", std::string(c.fillerSize, 'f')))
            return "the filler does not fit";
        return "";
    };
    // one save of items as F1 makes it, standard output to fd; the widgets are built before the counting starts
    const auto saveTo = [&](int fd, const std::vector<std::string>& items, int a, bool traced) {
        ::dup2(fd, 1);
        NumericUpDown num1(0, 0, 60, 30, a, a);
        NumericUpDown num2(0, 0, 60, 30, a, a);
        ListBox list1(0, 0, 200, 210, items, 7);
        ListBox list2(0, 0, 200, 150, {}, 5);
        std::cout.flush();
        if (c.noExchange && !refuseExchange()) ::_exit(124);
        if (traced) syscalltrace::startTracing();
        makeFileFromWidgets(&num1, &num2, &list1, &list2);
        std::cout.flush();
        ::_exit(0);
    };
    const auto readAll = [](int fd) {
        std::string got;
        char buf[512];
        for (ssize_t k; (k = ::read(fd, buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(k));
        ::close(fd);
        return got;
    };
    const std::string confirmLine = std::string(confirmation) + "\n";

    std::string wrong;
    int keptOld = 0, tookNew = 0;
    for (long n = 1;; ++n) {
        if (n > 5000) return wrong + "the save never ended";
        const std::string planted = plant();
        if (!planted.empty()) return wrong + planted;
        const std::string at = "killed at call " + std::to_string(n) + ": ";

        int out[2];
        if (::pipe(out) != 0) return wrong + "no pipe";
        const syscalltrace::Run run = syscalltrace::traceChild(n, [&] {
            ::close(out[0]);
            saveTo(out[1], newItems, 2, true);
        });
        ::close(out[1]);
        const std::string printed = readAll(out[0]);
        if (!run.problem.empty()) return std::string(smalldisk::skipMark) + run.problem;
        const bool confirmed = printed.find(confirmLine) != std::string::npos;
        const std::string renames = renamesOf(run.done);
        // the name goes over to the new file with the rename that lands, and not before
        const bool renamed = std::any_of(run.done.begin(), run.done.end(), [](const syscalltrace::Call& call) {
            unsigned flags;
            return isRename(call, &flags) && call.ret == 0;
        });
        const std::string now = readFile(fs::path(dataFile));
        if (!fs::exists(dataFile)) {
            wrong += at + "the file is gone; ";
        } else if (now != (renamed ? newText : oldText)) {
            wrong += at + (now == newText   ? "the new data before the rename; "
                           : now == oldText ? "the old data after the rename; "
                                            : std::to_string(now.size()) + " bytes of neither version; ");
        }
        if (confirmed && now != newText) wrong += at + "confirmed without the new data; ";
        keptOld += now == oldText;
        tookNew += now == newText;

        if (!run.killed) {
            // the save ran to its end: the data, the confirmation, the spare, and nothing else
            *points = n - 1;
            if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0)
                wrong += "the save not killed ended with status " + std::to_string(run.status) + "; ";
            if (!confirmed) wrong += "the save not killed printed \"" + printed + "\"; ";
            if (renames != c.renames) wrong += "the save renamed " + renames + ", expected " + c.renames + "; ";
            const std::string spare = sparecheck::spareProblem(dataFile);
            if (!spare.empty()) wrong += "after the save not killed: " + spare + "; ";
            const std::string stray = strayNames(false);
            if (!stray.empty()) wrong += "the save not killed left" + stray + "; ";
            break;
        }
        const std::string stray = strayNames(true);
        if (!stray.empty()) wrong += at + "left" + stray + "; ";

        // the next save lands, and removes what the killed one left
        if (::pipe(out) != 0) return wrong + "no pipe";
        std::cout.flush();
        const pid_t next = ::fork();
        if (next == 0) {
            ::close(out[0]);
            saveTo(out[1], nextItems, 3, false);
        }
        ::close(out[1]);
        const std::string nextPrinted = readAll(out[0]);
        int status = 0;
        ::waitpid(next, &status, 0);
        if (nextPrinted.find(confirmLine) == std::string::npos || readFile(fs::path(dataFile)) != nextText)
            wrong += at + "the next save did not land; ";
        const std::string nextStray = strayNames(false);
        if (!nextStray.empty()) wrong += at + "after the next save there is still" + nextStray + "; ";
        const std::string spare = sparecheck::spareProblem(dataFile);
        if (!spare.empty()) wrong += at + "after the next save " + spare + "; ";
        if (std::count(wrong.begin(), wrong.end(), ';') > 12) return wrong + "…";
    }
    if (keptOld == 0 || tookNew == 0)
        wrong += "the kills left the old file " + std::to_string(keptOld) + " times and the new one " +
                 std::to_string(tookNew) + " times: both must happen; ";
    return wrong;
}

TEST(CrashSafeSave, KilledAtEachSystemCallOfASaveLeavesTheOldFileOrTheNewOneAndTheNextSaveLands) {
    // Pages of 4 KiB. Two copies: the old file's five pages and the new
    // one's fit in twelve, and after the rename its spare; the next save
    // finds no room for a third copy and goes through the spare. One copy
    // and the spare: four pages each and six of filler leave two free, too
    // few for the new file's five: the spare grows into one of them.
    const KillCase cases[] = {
        {"room for two copies", "size=48k", 20000, false, 0, 20000, 20000, false, "rename"},
        {"room for one copy and the spare", "size=64k", 16000, true, 24576, 20000, 20000, false, "exchange"},
        // a plain rename of the spare frees the old file's blocks, and the spare is made again in them
        {"room for one copy and the spare, names never swapped", "size=64k", 16000, true, 24576, 20000, 20000, true,
         "exchange refused, rename"},
    };
    std::string skipped;
    for (const KillCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_FALSE(dir.path().empty());
        const std::string got = inChild([&] {
            long points = 0;
            const std::string wrong = killAtEveryCall(dir.path(), c, &points);
            return wrong.empty() ? "killed at each of " + std::to_string(points) + " calls" : wrong;
        });
        smalldisk::unmountIfShown(dir.path());
        if (smalldisk::skipped(got)) {
            skipped += std::string(c.name) + ": " + got.substr(std::strlen(smalldisk::skipMark)) + "; ";
            continue;
        }
        EXPECT_EQ(got.rfind("killed at each of ", 0), 0u) << got;
        std::fprintf(stderr, "%s: %s\n", c.name, got.c_str());
    }
    if (!skipped.empty()) GTEST_SKIP() << skipped;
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
        std::set<std::string> want = before;
        if (!t.refused) want.insert(spareFile);
        EXPECT_EQ(entries(dir.path()), want) << "files came or went";
        if (t.oldFile) {
            EXPECT_EQ(readFile(dir.path() / dataFile), t.refused ? oldText : versionText(5));
        } else {
            EXPECT_EQ(readFile(dir.path() / dataFile / "inside"), "kept") << "the directory in the way changed";
        }
    }
    if (!skipped.empty()) GTEST_SKIP() << skipped;
}

}  // namespace
