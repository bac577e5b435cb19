// Saves of one widgetItems.txt by several processes at once. Each child
// saves its own numbered versions in a loop; its standard output checks, at
// the moment a confirmation is printed, that the file holds exactly what
// that save wrote. The parent reads the file all the while: it must always
// be one whole version.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <streambuf>
#include <string>
#include <vector>

#include "save_versions.hpp"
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

TEST(ConcurrentSave, EveryConfirmedSaveHeldTheFileAndTheFileIsAlwaysOneWholeSave) {
    const struct {
        int children;
        int saves;        // each
        bool secondName;  // the file has a second name, so every save rewrites it in place
    } cases[] = {{2, 100, false}, {8, 40, false}, {4, 25, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.children) + " processes saving " + std::to_string(c.saves) + " times each" +
                     (c.secondName ? " into a file with a second name" : ""));
        support::TempDir dir;
        ASSERT_FALSE(dir.path().empty());
        const fs::path file = dir.path() / dataFile;
        std::set<std::string> left = {dataFile};
        if (c.secondName) {
            std::ofstream(file) << "old\n";
            fs::create_hard_link(file, dir.path() / "second.txt");
            left.insert("second.txt");
        }
        std::vector<pid_t> pids;
        std::vector<int> reports;
        std::cout.flush();
        std::fflush(nullptr);
        for (int child = 0; child < c.children; ++child) {
            int fds[2];
            ASSERT_EQ(::pipe(fds), 0);
            const pid_t pid = ::fork();
            ASSERT_NE(pid, -1);
            if (pid == 0) {
                ::close(fds[0]);
                saveLoop(dir.path(), child, c.saves, fds[1]);
            }
            ::close(fds[1]);
            pids.push_back(pid);
            reports.push_back(fds[0]);
        }

        // Meanwhile: whatever the file holds is one whole save of one of the
        // children (a file rewritten in place shows its writes as they go).
        int reads = 0, torn = 0;
        std::string tornExample;
        for (std::size_t running = pids.size(); running > 0;) {
            const std::string now = c.secondName ? "" : readFile(file.string());
            if (!now.empty()) {
                ++reads;
                const long long k = wholeVersion(now);
                if ((k < 0 || k / 1000000 < 1 || k / 1000000 > c.children) && ++torn == 1)
                    tornExample = std::to_string(now.size()) + " bytes beginning \"" + now.substr(0, 20) + "\"";
            }
            running = 0;
            for (pid_t& pid : pids) {
                if (pid == 0) continue;
                int status = 0;
                if (::waitpid(pid, &status, WNOHANG) == pid) {
                    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a child ended with " << status;
                    pid = 0;
                } else {
                    ++running;
                }
            }
        }
        EXPECT_EQ(torn, 0) << "of " << reads << " reads while saving, e.g. " << tornExample;

        for (int child = 0; child < c.children; ++child) {
            std::string report;
            char buf[512];
            for (ssize_t n; (n = ::read(reports[child], buf, sizeof buf)) > 0;)
                report.append(buf, static_cast<std::size_t>(n));
            ::close(reports[child]);
            int confirmed = -1, wrong = -1;
            char first[200] = "";
            std::sscanf(report.c_str(), "%d %d %199[^\n]", &confirmed, &wrong, first);
            EXPECT_EQ(confirmed, c.saves) << "child " << child << ": saves that said nothing";
            EXPECT_EQ(wrong, 0) << "child " << child << ": confirmations while the file held another save's data, "
                                << "the first time " << first;
        }

        // The last save of all is the last one of some child.
        const std::string final = readFile(file.string());
        const long long last = wholeVersion(final);
        EXPECT_TRUE(last >= 0 && last % 1000000 == c.saves - 1) << "the file holds version " << last;
        if (c.secondName) {
            EXPECT_TRUE(readFile((dir.path() / "second.txt").string()) == final) << "the second name shows other data";
        }
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename().string());
        EXPECT_EQ(names, left) << "files came or went beside the data file";
    }
}

}  // namespace
