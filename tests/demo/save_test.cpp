// F1 and widgetItems.txt: the contents, the confirmation, and what a save
// that cannot be completed leaves behind. Each test runs in a fresh
// temporary working directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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
#include "spare_check.hpp"

using namespace genv;
using namespace demotest;
namespace fs = std::filesystem;

namespace {
std::atomic<int> mask_changes{0};
}  // namespace

// Every call of umask in this program lands here: it sets the mask as the C
// library's would, and counts the calls that change it.
extern "C" mode_t umask(mode_t mask) noexcept {
    const auto old = static_cast<mode_t>(::syscall(SYS_umask, mask));
    if ((old & 0777) != (mask & 0777)) ++mask_changes;
    return old;
}

namespace {

const char* const data_file = "widgetItems.txt";
const char* const spare_file = "widgetItems.txt.spare";
// the one temporary name that earlier versions of the save used
const char* const old_temp_file = "widgetItems.txt.tmp";
const char* const confirmation = "file letrehozva!\n";

void write_file(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

// What lies in a directory: every entry with its kind and its contents (a
// file's bytes, a link's target, a directory's own listing). A file beside
// another under its name with ".spare" that is fit to be that file's spare
// (spare_check.hpp) shows as "spare", whatever its bytes: anything else at
// that name shows as what it is.
using listing = std::map<std::string, std::string>;

const std::string spare_mark = ".spare";

bool is_fit_spare(const fs::path& p) {
    const std::string name = p.string();
    if (name.size() <= spare_mark.size() ||
        name.compare(name.size() - spare_mark.size(), std::string::npos, spare_mark) != 0)
        return false;
    return sparecheck::spareProblem(name.substr(0, name.size() - spare_mark.size())).empty();
}

listing list_dir(const fs::path& dir) {
    listing out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        const fs::file_status st = fs::symlink_status(e.path());
        if (is_fit_spare(e.path())) {
            out[name] = "spare";
        } else if (fs::is_symlink(st)) {
            out[name] = "link to " + fs::read_symlink(e.path()).string();
        } else if (fs::is_fifo(st)) {
            out[name] = "pipe";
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
        ASSERT_FALSE(temp.path().empty()) << "no temporary directory: " << std::strerror(errno);
        dir = temp.path();
        fs::current_path(dir);
    }

    void TearDown() override { fs::current_path(home); }

    void save() { send({key(key_f1), key(-key_f1)}); }

    support::TempDir temp;  // removed with what is left in it after TearDown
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
    const listing want = {{data_file, "file \"" + start_file + "\""}, {spare_file, "spare"}};
    const listing left = list_dir(dir);
    EXPECT_TRUE(left == want) << "expected the file and its spare alone:" << show(want) << "\ngot:" << show(left);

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

// Root may write any file. Where permissions are what a case is about, the
// saving child drops to user nobody and the case hands its files to nobody
// first, so that they are the saving user's own files, as for anyone else.
bool is_root() { return ::getuid() == 0; }

using support::nobody;

// Gives p to the user the saving child runs as: nobody when the tests run as root.
void give(const fs::path& p) {
    if (!is_root() || nobody() == nullptr) return;
    ASSERT_EQ(::lchown(p.c_str(), nobody()->pw_uid, nobody()->pw_gid), 0) << p << ": " << std::strerror(errno);
}

struct stat stat_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p << ": " << std::strerror(errno);
    return st;
}

std::string mode_text(mode_t m) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0%o", static_cast<unsigned>(m & 07777));
    return buf;
}

const fs::perms read_only_dir = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
const fs::perms open_dir = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
const fs::perms sticky_shared_dir = fs::perms::all | fs::perms::sticky_bit;

struct child_result {
    int status;
    std::string out;
};

// What lies in the directory before a save in a child, and how it is run.
struct save_case {
    const char* name;
    std::function<void()> plant;      // files, their modes and owners
    fs::perms dir_perms = open_dir;   // set after plant
    bool as_user = false;             // the child runs as nobody when the tests run as root
    bool root_only = false;           // needs a file of another user than the saving one
    long size_limit = -1;             // RLIMIT_FSIZE in bytes, -1 for none
    const char* written = data_file;  // the file the data goes to
};

class DemoSaveInChild : public DemoSave {
protected:
    // Empties the directory and sets it up for c; false: c cannot be run here.
    bool prepare(const save_case& c, std::string* why) {
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        if (is_root()) {
            EXPECT_EQ(::chown(dir.c_str(), 0, 0), 0);
        }
        fs::permissions(dir, open_dir);
        if (c.root_only && !is_root()) {
            *why += std::string(c.name) + " needs root to plant another user's file; ";
            return false;
        }
        if ((c.as_user || c.root_only) && is_root() && nobody() == nullptr) {
            *why += std::string(c.name) + " needs a user nobody to drop root's rights to; ";
            return false;
        }
        c.plant();
        fs::permissions(dir, c.dir_perms);
        return true;
    }

    // Presses F1 in a child process, so that limits and a lost identity stay
    // there; it prints through a pipe and must come back alive.
    child_result save_in_child(const save_case& c) {
        int out[2];
        EXPECT_EQ(::pipe(out), 0);
        std::cout.flush();
        std::fflush(stdout);
        const pid_t pid = ::fork();
        EXPECT_NE(pid, -1);
        if (pid == 0) {
            ::close(out[0]);
            ::dup2(out[1], STDOUT_FILENO);
            if ((c.as_user || c.root_only) && is_root()) {
                if (!support::become_nobody()) ::_exit(90);
            }
            if (c.size_limit >= 0) {
                const rlimit lim{static_cast<rlim_t>(c.size_limit), static_cast<rlim_t>(c.size_limit)};
                if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) ::_exit(91);
            }
            loopPass(key(key_f1), w, focus, num1, num2, list1, list2);
            std::cout.flush();
            std::fflush(stdout);
            ::_exit(0);
        }
        ::close(out[1]);
        child_result r{0, ""};
        char buf[512];
        for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            r.out.append(buf, static_cast<std::size_t>(n));
        }
        ::close(out[0]);
        EXPECT_EQ(::waitpid(pid, &r.status, 0), pid);
        return r;
    }
};

// The child came back alive and on its own.
::testing::AssertionResult ended_well(const child_result& r) {
    if (WIFSIGNALED(r.status))
        return ::testing::AssertionFailure() << "the save killed the program with signal " << WTERMSIG(r.status);
    if (!WIFEXITED(r.status)) return ::testing::AssertionFailure() << "status " << r.status;
    if (WEXITSTATUS(r.status) == 90) return ::testing::AssertionFailure() << "could not become nobody";
    if (WEXITSTATUS(r.status) == 91) return ::testing::AssertionFailure() << "could not set the file-size limit";
    if (WEXITSTATUS(r.status) != 0) return ::testing::AssertionFailure() << "exit status " << WEXITSTATUS(r.status);
    return ::testing::AssertionSuccess();
}

void plant_read_only_file() {
    write_file(data_file, "old\n");
    fs::permissions(data_file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    give(data_file);
}

// A file of the saving user's own, and one left to root, the tests' own user.
void plant_mine(const char* name, mode_t mode, const std::string& text) {
    write_file(name, text);
    fs::permissions(name, static_cast<fs::perms>(mode));
    give(name);
}
void plant_others(const char* name, mode_t mode, const std::string& text) {
    write_file(name, text);
    fs::permissions(name, static_cast<fs::perms>(mode));
}

TEST_F(DemoSaveInChild, AFailedSaveLeavesEverythingAsItWasAndPrintsNothing) {
    // as long as a name may be, less the temporary name's ending
    static const std::string long_name(250, 'n');
    const save_case cases[] = {
        {"a directory named widgetItems.txt",
         [] {
             fs::create_directory(data_file);
             write_file(fs::path(data_file) / "inside", "kept\n");
         }},
        {"a read-only directory without an old file", [] { give("."); }, read_only_dir, true},
        {"a read-only directory with a read-only old file",
         [] {
             plant_read_only_file();
             give(".");
         },
         read_only_dir, true},
        // The user made the file read-only and wants it kept, though a new file could take its place.
        {"a read-only old file in a writable directory",
         [] {
             plant_read_only_file();
             give(".");
         },
         open_dir, true},
        // as opening it for writing through the link would fail
        {"a link to a read-only file",
         [] {
             plant_read_only_file();
             fs::rename(data_file, "real.txt");
             fs::create_symlink("real.txt", data_file);
             give(data_file);
             give(".");
         },
         open_dir, true},
        {"a link into a directory that is not there", [] { fs::create_symlink("gone/made.txt", data_file); }},
        {"a link to a directory",
         [] {
             fs::create_directory("folder");
             write_file("folder/inside", "kept\n");
             fs::create_symlink("folder", data_file);
         }},
        {"a loop of links",
         [] {
             fs::create_symlink("other.txt", data_file);
             fs::create_symlink(data_file, "other.txt");
         }},
        {"a pipe named widgetItems.txt", [] { ASSERT_EQ(::mkfifo(data_file, 0644), 0) << std::strerror(errno); }},
        {"a file-size limit of 64 bytes, old file present", [] { write_file(data_file, "old\nversion\n"); }, open_dir,
         false, false, 64},
        {"a file-size limit of 64 bytes, a writable old file in a read-only directory",
         [] {
             write_file(data_file, "old\nversion\n");
             give(data_file);
             give(".");
         },
         read_only_dir, true, false, 64},
        // No file can be made beside a writable file: it is never rewritten in its place instead.
        // Longer than the new contents, which would have to cut it.
        {"a read-only directory, the file the user's own and writable",
         [] {
             plant_mine(data_file, 0640, std::string(1000, 'x') + "\n");
             give(".");
         },
         read_only_dir, true},
        // A shared folder: anyone makes files there, but only a file's owner replaces it.
        {"a sticky directory, the file another user's and writable for all",
         [] { plant_others(data_file, 0666, "old\n"); }, sticky_shared_dir, true, true},
        // A new file would be the saving user's, not the old file's owner's.
        {"a directory anyone may write, the file another user's and writable for all",
         [] { plant_others(data_file, 0666, "old\n"); }, fs::perms::all, true, true},
        {"a read-only directory, a link to the user's own writable file there",
         [] {
             plant_mine("real.txt", 0600, "old\n");
             fs::create_symlink("real.txt", data_file);
             give(data_file);
             give(".");
         },
         read_only_dir, true},
        // no temporary name fits beside it
        {"a link to a writable file with a name 250 bytes long",
         [] {
             write_file(long_name, "old\n");
             fs::create_symlink(long_name, data_file);
         }},
        // A new file would part the names; the old data stays under both.
        {"a file with a second name",
         [] {
             write_file(data_file, "old\n");
             fs::create_hard_link(data_file, "second.txt");
         }},
        {"a file with a second name and a spare beside it",
         [] {
             write_file(data_file, "old\n");
             write_file(spare_file, "spare bytes\n");
             fs::create_hard_link(data_file, "second.txt");
         }},
    };
    std::string skipped;
    for (const save_case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!prepare(c, &skipped)) continue;
        const listing before = list_dir(dir);
        const child_result r = save_in_child(c);
        ASSERT_TRUE(ended_well(r));
        EXPECT_EQ(r.out, "") << "a failed save prints no confirmation";
        const listing after = list_dir(dir);
        EXPECT_TRUE(after == before) << "expected the directory unchanged:" << show(before) << "\ngot:" << show(after);
    }
    if (!skipped.empty()) GTEST_SKIP() << skipped;
}

TEST_F(DemoSaveInChild, ASaveThatLandsLeavesASpareWithTheFilesOwnerWithinTheFileSizeLimit) {
    const save_case cases[] = {
        {"a writable directory", [] {}},
        // A spare grown to whole pages would pass the limit, and SIGXFSZ would end the program.
        {"a file-size limit just above the new file's size", [] {}, open_dir, false, false,
         static_cast<long>(start_file.size()) + 10},
        // the owner replaces a file of its own in a shared folder
        {"a sticky directory, the file the user's own", [] { plant_mine(data_file, 0640, "old\n"); }, sticky_shared_dir,
         true},
        {"a writable directory, a file of the user's own that the group may write",
         [] {
             plant_mine(data_file, 0664, "old\n");
             give(".");
         },
         open_dir, true},
    };
    std::string skipped;
    for (const save_case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!prepare(c, &skipped)) continue;
        struct stat before {};
        const bool existed = ::lstat(data_file, &before) == 0;
        const child_result r = save_in_child(c);
        ASSERT_TRUE(ended_well(r));
        EXPECT_EQ(r.out, confirmation);
        const listing want = {{data_file, "file \"" + start_file + "\""}, {spare_file, "spare"}};
        const listing got = list_dir(dir);
        EXPECT_TRUE(got == want) << "expected:" << show(want) << "\ngot:" << show(got)
                                 << "\nthe spare: " << sparecheck::spareProblem(data_file);
        if (existed) {
            const struct stat after = stat_of(data_file);
            EXPECT_NE(after.st_ino, before.st_ino) << "a new file renamed over the old one, not a rewrite";
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(mode_text(after.st_mode), mode_text(before.st_mode));
        }
        if (c.size_limit >= 0) {
            EXPECT_LE(stat_of(spare_file).st_size, c.size_limit) << "the spare passes the file-size limit";
        }
    }
    if (!skipped.empty()) GTEST_SKIP() << skipped;
}

TEST_F(DemoSave, AReplacedFileKeepsItsOwnerGroupAndPermissions) {
    const mode_t old_mask = ::umask(022);
    const struct {
        const char* name;
        mode_t mode;  // 0: no old file
        bool others;  // the old file belongs to another user (root only)
        mode_t want;
    } cases[] = {
        {"a private file", 0600, false, 0600},
        {"a file the group may write", 0664, false, 0664},
        {"another user's file", 0640, true, 0640},
        {"no old file: 0666 less the umask", 0, false, 0644},
    };
    std::string skipped;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        printed.clear();
        if (c.others && (!is_root() || nobody() == nullptr)) {
            skipped += std::string(c.name) + " needs root and a user nobody; ";
            continue;
        }
        struct stat before {};
        if (c.mode != 0) {
            write_file(data_file, "old\n");
            fs::permissions(data_file, static_cast<fs::perms>(c.mode));
            if (c.others) give(data_file);
            before = stat_of(data_file);
        }
        save();
        EXPECT_EQ(printed, confirmation);
        EXPECT_EQ(read_file(data_file), start_file);
        // the spare takes the file's place at a later save: it has the file's owner, group and permissions
        const listing left = list_dir(dir);
        EXPECT_EQ(left.size(), 2u) << show(left);
        EXPECT_EQ(sparecheck::spareProblem(data_file), "");
        const struct stat after = stat_of(data_file);
        EXPECT_EQ(mode_text(after.st_mode), mode_text(c.want));
        if (c.mode != 0) {
            EXPECT_NE(after.st_ino, before.st_ino) << "a new file renamed over the old one, not a rewrite";
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(after.st_gid, before.st_gid);
        } else {
            EXPECT_EQ(after.st_uid, ::geteuid());
        }
    }
    ::umask(old_mask);
    if (!skipped.empty()) GTEST_SKIP() << skipped;
}

TEST_F(DemoSave, SavesNeverChangeTheProcessFileMask) {
    // Another thread creating a file while the mask is changed gets the wrong
    // permissions; every call of umask in this program is counted.
    mask_changes = 0;
    save();  // a new file
    save();  // one that replaces it
    EXPECT_EQ(printed, std::string(confirmation) + confirmation);
    EXPECT_EQ(mask_changes.load(), 0) << "the process's file mask was changed during a save";
}

TEST_F(DemoSave, LinksAtTheNameAreWrittenThroughAndOtherNamesLeftAlone) {
    const std::string saved = "file \"" + start_file + "\"";
    const std::string kept = "file \"old\n\"";
    const std::string absolute = (dir / "target.txt").string();
    const auto old_file = [](const char* name) { write_file(name, "old\n"); };
    const struct {
        const char* name;
        std::function<void()> plant;
        listing want;
        const char* written;  // the file the data goes to, its spare beside it
    } cases[] = {
        {"a link to a file beside it",
         [&] {
             old_file("target.txt");
             fs::create_symlink("target.txt", data_file);
         },
         {{data_file, "link to target.txt"}, {"target.txt", saved}, {"target.txt.spare", "spare"}},
         "target.txt"},
        {"a link by an absolute name",
         [&] {
             old_file("target.txt");
             fs::create_symlink(absolute, data_file);
         },
         {{data_file, "link to " + absolute}, {"target.txt", saved}, {"target.txt.spare", "spare"}},
         "target.txt"},
        // each link is read from the directory it lies in
        {"a chain of links through another directory",
         [&] {
             fs::create_directory("sub");
             fs::create_directory("other");
             old_file("other/target.txt");
             fs::create_symlink("sub/hop", data_file);
             fs::create_symlink("../other/target.txt", "sub/hop");
         },
         {{data_file, "link to sub/hop"},
          {"sub", "directory [hop: link to ../other/target.txt]"},
          {"other", "directory [target.txt: " + saved + "] [target.txt.spare: spare]"}},
         "other/target.txt"},
        // as opening the name for writing would
        {"a link to a file that is not there: the file is made",
         [] { fs::create_symlink("made.txt", data_file); },
         {{data_file, "link to made.txt"}, {"made.txt", saved}, {"made.txt.spare", "spare"}},
         "made.txt"},
        {"an old file longer than the new one",
         [] { write_file(data_file, std::string(1000, 'x') + "\n"); },
         {{data_file, saved}, {spare_file, "spare"}},
         data_file},
        // the name earlier versions used for their temporary file is nobody's now
        {"a link at widgetItems.txt.tmp",
         [&] {
             old_file("target.txt");
             fs::create_symlink("target.txt", old_temp_file);
         },
         {{data_file, saved}, {spare_file, "spare"}, {old_temp_file, "link to target.txt"}, {"target.txt", kept}},
         data_file},
        {"a file at widgetItems.txt.tmp",
         [&] { old_file(old_temp_file); },
         {{data_file, saved}, {spare_file, "spare"}, {old_temp_file, kept}},
         data_file},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        printed.clear();
        c.plant();
        struct stat before {};
        const bool existed = ::lstat(c.written, &before) == 0;

        save();
        EXPECT_EQ(printed, confirmation);
        const listing got = list_dir(dir);
        EXPECT_TRUE(got == c.want) << "expected:" << show(c.want) << "\ngot:" << show(got);
        const struct stat after = stat_of(c.written);
        EXPECT_TRUE(S_ISREG(after.st_mode));
        if (existed) {
            EXPECT_NE(after.st_ino, before.st_ino) << "expected a new file renamed over it";
            EXPECT_EQ(after.st_nlink, 1u);
        }
    }
}

// What lies at the spare's name before a save: only a file of one name is
// taken for the spare; a link, a directory, a pipe and a file with a second
// name are left as they are, and the save lands without a spare.
TEST_F(DemoSave, OnlyAFileOfOneNameIsTakenForTheSpare) {
    const std::string saved = "file \"" + start_file + "\"";
    const struct {
        const char* name;
        std::function<void()> plant;  // beside an old widgetItems.txt
        listing want;                 // but widgetItems.txt, which holds the new data
    } cases[] = {
        {"nothing: the save makes the spare", [] {}, {{spare_file, "spare"}}},
        // as a killed save leaves it: other bytes, other permissions
        {"a spare a killed save left",
         [] {
             write_file(spare_file, "half a save\n");
             fs::permissions(spare_file, static_cast<fs::perms>(0600));
         },
         {{spare_file, "spare"}}},
        {"a spare larger than the file needs",
         [] { write_file(spare_file, std::string(100000, 's')); },
         {{spare_file, "spare"}}},
        {"a link to a file",
         [] {
             write_file("other.txt", "kept\n");
             fs::create_symlink("other.txt", spare_file);
         },
         {{spare_file, "link to other.txt"}, {"other.txt", "file \"kept\n\""}}},
        {"a link to nowhere", [] { fs::create_symlink("gone.txt", spare_file); }, {{spare_file, "link to gone.txt"}}},
        {"a directory",
         [] {
             fs::create_directory(spare_file);
             write_file(fs::path(spare_file) / "inside", "kept\n");
         },
         {{spare_file, "directory [inside: file \"kept\n\"]"}}},
        {"a pipe", [] { ASSERT_EQ(::mkfifo(spare_file, 0644), 0) << std::strerror(errno); }, {{spare_file, "pipe"}}},
        {"a file with a second name",
         [] {
             write_file(spare_file, "kept\n");
             fs::create_hard_link(spare_file, "second.txt");
         },
         {{spare_file, "file \"kept\n\""}, {"second.txt", "file \"kept\n\""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        printed.clear();
        write_file(data_file, "old\n");
        c.plant();

        save();
        EXPECT_EQ(printed, confirmation);
        listing want = c.want;
        want[data_file] = saved;
        const listing got = list_dir(dir);
        EXPECT_TRUE(got == want) << "expected:" << show(want) << "\ngot:" << show(got);
    }
}

}  // namespace
