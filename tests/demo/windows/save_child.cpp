// The main of the Windows save tests: the tests themselves, or, started
// with the child flag, one of the roles that child processes play.
#include "save_child.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "save_versions.hpp"

namespace fs = std::filesystem;
using namespace saveversions;

namespace savechild {

namespace {

// The exit code that kill() gives, so that a child that ended on its own is told apart.
const UINT killedCode = 0xDEAD;

// Standard output that goes nowhere.
class Discard : public std::streambuf {
protected:
    // No put area is set, so each single character arrives here. not_eof turns it into a value
    // that is never end-of-file, which keeps std::cout from going bad.
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Standard output of a checked child: every confirmation printed is
// checked against the file on the spot, while the save that prints it is
// still going on and holds its lock.
class ConfirmationCheck : public std::streambuf {
public:
    std::string expected;  // what the save under way writes
    int confirmed = 0;
    int wrong = 0;
    std::string firstWrong;

protected:
    // Characters are only gathered here. The check waits for the flush in sync(), so a
    // confirmation printed in pieces is still matched whole.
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
        // Several confirmations may be waiting at one flush. Each pass, also after continue,
        // erases the text up to and including the line it matched; an unfinished line stays for
        // the next flush.
        for (std::size_t at; (at = pending.find(line)) != std::string::npos; pending.erase(0, at + line.size())) {
            ++confirmed;
            std::string now;
            const DWORD err = readShared(dataFile, &now);
            if (err == ERROR_SUCCESS && now == expected) continue;
            if (++wrong == 1) {
                const long long k = wholeVersion(now);
                firstWrong = err != ERROR_SUCCESS ? "no file to open (error " + std::to_string(err) + ")"
                             : k < 0 ? "a file that is no whole version (" + std::to_string(now.size()) + " bytes)"
                                     : "version " + std::to_string(k);
            }
        }
        // A mismatch is reported through the counters alone: -1 would set badbit on std::cout, and
        // later confirmations would no longer arrive here.
        return 0;
    }

private:
    std::string pending;
};

// Gives the child's exit code: 0 for a finished role, 2 for an unknown one. "forever" never
// returns, so nowhere outlives its use by std::cout.
int runChild(const std::vector<std::string>& args) {
    if (args.size() == 2 && args[0] == "once") {
        saveVersion(std::stoll(args[1]));
        std::cout.flush();
        return 0;
    }
    if (args.size() == 2 && args[0] == "forever") {
        Discard nowhere;
        std::cout.rdbuf(&nowhere);
        // This goes through stdio because std::cout is already redirected. The parent's read(1)
        // waits for it before the random delay, so the flush is needed.
        std::fputs("r", stdout);
        std::fflush(stdout);
        for (long long k = std::stoll(args[1]);; ++k) saveVersion(k);
    }
    if (args.size() == 3 && args[0] == "checked") {
        const int child = std::stoi(args[1]), saves = std::stoi(args[2]);
        ConfirmationCheck check;
        std::streambuf* const out = std::cout.rdbuf(&check);
        for (int i = 0; i < saves; ++i) {
            // Child 1 at i = 5 saves version 2000005: dividing by 1000000 gives child + 1, the
            // remainder gives i. This holds while saves stays at or below 1000000.
            const long long k = (child + 1) * 1000000LL + i;
            check.expected = versionText(k);
            saveVersion(k);
        }
        // The real buffer must be back before the report is printed and before check is destroyed.
        // firstWrong comes last because it may hold spaces; the parent reads it as the rest of the
        // line.
        std::cout.rdbuf(out);
        std::cout << check.confirmed << " " << check.wrong << " " << check.firstWrong << std::flush;
        return 0;
    }
    std::fprintf(stderr, "unknown child role\n");
    return 2;
}

std::wstring quoted(const std::wstring& s) { return L"\"" + s + L"\""; }

}  // namespace

// Any failure leaves process null, which started() shows; nothing is thrown.
Child::Child(const std::string& role, const fs::path& dir) {
    wchar_t self[MAX_PATH * 4];
    const DWORD n = ::GetModuleFileNameW(nullptr, self, sizeof self / sizeof self[0]);
    // A result equal to the buffer's size means the path was cut short.
    if (n == 0 || n == sizeof self / sizeof self[0]) return;
    // The role stays unquoted so that "checked 1 40" reaches the child as three arguments.
    // Widening char by char suits plain ASCII roles.
    std::wstring line = quoted(self) + L" " + std::wstring(childFlag, childFlag + std::strlen(childFlag)) + L" " +
                        std::wstring(role.begin(), role.end());

    // Both pipe ends start out inheritable. The read end is then taken back, so only the write end
    // passes to the child.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE write = nullptr;
    if (!::CreatePipe(&out, &write, &inherit, 0)) {
        out = nullptr;
        return;
    }
    ::SetHandleInformation(out, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = write;
    si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi{};
    std::fflush(nullptr);
    // CreateProcessW may write into the command line, hence the modifiable buffer.
    if (::CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, dir.c_str(), &si, &pi)) {
        process = pi.hProcess;
        ::CloseHandle(pi.hThread);
    }
    // the child's copy is the only one left: its end is the pipe's end
    ::CloseHandle(write);
}

Child::~Child() {
    if (process) {
        // A timeout of 0 only asks whether the child still runs.
        if (::WaitForSingleObject(process, 0) == WAIT_TIMEOUT) kill();
        ::CloseHandle(process);
    }
    if (out) ::CloseHandle(out);
}

std::string Child::read(std::size_t n) {
    std::string got;
    char buf[4096];
    while (out && got.size() < n) {
        DWORD k = 0;
        // A pipe may hand over less than asked, so the rest is worked out anew each time: for n =
        // 5000, after 4096 bytes at most 904 are requested.
        const DWORD want = static_cast<DWORD>(std::min(n - got.size(), sizeof buf));
        if (!::ReadFile(out, buf, want, &k, nullptr) || k == 0) break;
        got.append(buf, k);
    }
    return got;
}

std::string Child::readAll() { return read(static_cast<std::size_t>(-1)); }

// TerminateProcess only starts the ending, so the wait is what lets the parent inspect the
// directory afterwards.
bool Child::kill() {
    if (!process || !::TerminateProcess(process, killedCode)) return false;
    DWORD code = 0;
    return ::WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 && ::GetExitCodeProcess(process, &code) &&
           code == killedCode;
}

// Read the output first: a child blocked on a full pipe would not end, and this wait has no time
// limit.
long Child::wait() {
    DWORD code = 0;
    if (!process || ::WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0 || !::GetExitCodeProcess(process, &code))
        return -1;
    return static_cast<long>(code);
}

DWORD readShared(const fs::path& p, std::string* text) {
    text->clear();
    // Sharing for deletion lets a save replace the file while this handle is open.
    const HANDLE h = ::CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return ::GetLastError();
    char buf[65536];
    DWORD err = ERROR_SUCCESS;
    for (;;) {
        DWORD n = 0;
        // After a failed read, text keeps what came before it, so callers check the result first.
        if (!::ReadFile(h, buf, sizeof buf, &n, nullptr)) {
            err = ::GetLastError();
            break;
        }
        if (n == 0) break;
        text->append(buf, n);
    }
    ::CloseHandle(h);
    return err;
}

}  // namespace savechild

int main(int argc, char** argv) {
    // This comes before InitGoogleTest, so a child never runs the tests.
    if (argc >= 2 && std::string(argv[1]) == savechild::childFlag) {
        // what the program prints reaches the parent as it is, "\n" not made "\r\n"
        ::_setmode(::_fileno(stdout), _O_BINARY);
        return savechild::runChild(std::vector<std::string>(argv + 2, argv + argc));
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
