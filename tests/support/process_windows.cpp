// Processes on Windows: child processes for inChild, programs run with a
// changed environment, and the environment itself.
//
// Windows has no fork, so the child of inChild is this test program started
// again on the current test alone (--gtest_filter), with VELORINTH_IN_CHILD
// naming a request file: which call of the test it is to run, and what each
// earlier call gave back here. The child's inChild hands those results back
// in turn, so that the test takes the path it took here; at the requested
// call it runs the function, writes its result beside the request and ends.
// What the child printed is copied to this program's output, where a
// fork's output would be already.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "support.hpp"

namespace support {

namespace {

constexpr const char* request_variable = "VELORINTH_IN_CHILD";

std::string full_name(const ::testing::TestInfo& t) { return std::string(t.test_suite_name()) + "." + t.name(); }

// What the current test's calls of inChild gave back so far, here or, in a
// child, as the request says. A listener starts them anew with every test.
std::vector<std::string> results;

class Reset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { results.clear(); }
};

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- In the child ----------------------------------------------------------

// The request: the test, then the number of earlier calls and each one's
// result as its length in bytes on a line, followed by its bytes.
struct Request {
    std::string path;
    std::string test;
    std::vector<std::string> earlier;
};

const Request* child_request() {
    static const Request* request = []() -> const Request* {
        const char* path = std::getenv(request_variable);
        if (!path || !*path) return nullptr;
        static Request r;
        r.path = path;
        std::istringstream in(read_file(path));
        std::size_t n = 0;
        std::getline(in, r.test);
        in >> n;
        for (std::size_t i = 0; i < n; ++i) {
            std::size_t len = 0;
            in >> len;
            in.get();
            std::string s(len, '\0');
            in.read(s.data(), static_cast<std::streamsize>(len));
            r.earlier.push_back(s);
        }
        // A crash ends the child with the exception's code, at once: no
        // dialog, and no debugger attached to print it.
        SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
        SetUnhandledExceptionFilter([](EXCEPTION_POINTERS*) -> LONG { return EXCEPTION_EXECUTE_HANDLER; });
        return &r;
    }();
    return request;
}

std::string in_the_child(const Request& r, const std::function<std::string()>& f) {
    const std::size_t k = results.size();
    if (k < r.earlier.size()) {
        results.push_back(r.earlier[k]);
        return r.earlier[k];
    }
    const std::string result = f();
    TempDir::remove_live();  // the child ends without unwinding its test
    {
        std::ofstream out(r.path + ".out", std::ios::binary);
        out << result;
    }
    std::cout.flush();
    std::fflush(nullptr);
    std::_Exit(0);
}

// ---- In the parent ---------------------------------------------------------

std::wstring wide(const std::string& s) {
    std::wstring w(s.size(), L'\0');
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), static_cast<int>(w.size()));
    w.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return w;
}

// A child's start-up: this program's standard input, and out and err
// (inheritable handles) for its standard output and error.
STARTUPINFOW with_handles(HANDLE out, HANDLE err) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out;
    si.hStdError = err;
    return si;
}

std::string how_it_ended(DWORD code) {
    char buf[80];
    if (code >= 0xC0000000u)
        std::snprintf(buf, sizeof buf, "the child died of exception 0x%08lX", static_cast<unsigned long>(code));
    else
        std::snprintf(buf, sizeof buf, "the child ended with status %lu", static_cast<unsigned long>(code));
    return buf;
}

std::string in_a_new_child(const std::string& test) {
    static int children = 0;
    char name[64];
    std::snprintf(name, sizeof name, "velorinth-child-%lu-%d", GetCurrentProcessId(), children++);
    std::error_code ec;
    const std::string path = (std::filesystem::temp_directory_path(ec) / name).string();
    {
        std::ofstream req(path, std::ios::binary);
        req << test << '\n' << results.size() << '\n';
        for (const std::string& s : results) req << s.size() << '\n' << s;
        if (!req) return "no request file for the child at " + path;
    }

    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE log = CreateFileW(wide(path + ".log").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE) return "no log file for the child";
    STARTUPINFOW si = with_handles(log, log);

    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(exe) + L"\" --gtest_brief=1 --gtest_filter=" + wide(test);
    PROCESS_INFORMATION pi{};
    std::cout.flush();
    std::fflush(nullptr);
    SetEnvironmentVariableA(request_variable, path.c_str());
    const BOOL started = CreateProcessW(exe, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableA(request_variable, nullptr);
    CloseHandle(log);
    std::string r;
    if (!started) {
        r = "the child did not start: error " + std::to_string(GetLastError());
    } else {
        WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
        const bool answered = std::filesystem::exists(path + ".out", ec);
        r = read_file(path + ".out");
        if (code != 0)
            r += how_it_ended(code);
        else if (!answered)
            r += "the child never came to the call: the test took another path there";
        const std::string printed = read_file(path + ".log");
        std::fwrite(printed.data(), 1, printed.size(), stdout);
        std::fflush(stdout);
    }
    for (const char* end : {"", ".out", ".log"}) std::filesystem::remove(path + end, ec);
    return r;
}

std::wstring quoted(const std::wstring& arg) {
    std::wstring q = L"\"";
    std::size_t slashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        // backslashes before a quote are doubled, and the quote escaped
        q.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
        slashes = 0;
        q.push_back(c);
    }
    q.append(2 * slashes, L'\\');
    return q + L"\"";
}

// Names of the environment are the same whatever their case.
bool same_name(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

}  // namespace

Outcome run_program(const std::string& program, const std::vector<std::string>& args,
                    const std::vector<std::pair<std::string, std::string>>& set,
                    const std::vector<std::string>& unset) {
    std::vector<std::wstring> taken_out;
    for (const std::string& name : unset) taken_out.push_back(wide(name));
    for (const auto& kv : set) taken_out.push_back(wide(kv.first));
    std::wstring block;
    if (wchar_t* env = GetEnvironmentStringsW()) {
        for (const wchar_t* e = env; *e; e += wcslen(e) + 1) {
            const std::wstring entry = e;
            // entries for the drives' directories start with '='
            const std::wstring name = entry.substr(0, entry.find(L'=', 1));
            bool out = false;
            for (const std::wstring& t : taken_out) out = out || same_name(t, name);
            if (!out) block += entry + L'\0';
        }
        FreeEnvironmentStringsW(env);
    }
    for (const auto& [name, value] : set) block += wide(name) + L'=' + wide(value) + L'\0';
    block += L'\0';

    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return {-1, {}};
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    HANDLE null =
        CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW si = with_handles(write_end, null);
    std::wstring command = quoted(wide(program));
    for (const std::string& a : args) command += L' ' + quoted(wide(a));
    PROCESS_INFORMATION pi{};
    const BOOL started = CreateProcessW(wide(program).c_str(), command.data(), nullptr, nullptr, TRUE,
                                        CREATE_UNICODE_ENVIRONMENT, block.data(), nullptr, &si, &pi);
    CloseHandle(write_end);
    if (null != INVALID_HANDLE_VALUE) CloseHandle(null);
    Outcome o{-1, {}};
    if (started) {
        char buf[4096];
        for (DWORD k; ReadFile(read_end, buf, sizeof buf, &k, nullptr) && k > 0;) o.out.append(buf, k);
        WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        o.status = static_cast<int>(code);
        // A program's text-mode output ends its lines with CR LF there: read back, they end with LF.
        std::string lf;
        for (std::size_t i = 0; i < o.out.size(); ++i)
            if (!(o.out[i] == '\r' && i + 1 < o.out.size() && o.out[i + 1] == '\n')) lf += o.out[i];
        o.out = lf;
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    CloseHandle(read_end);
    return o;
}

// SDL and the tests read the C library's copy of the environment, a child
// the system's: both are set.
void set_env(const std::string& name, const std::string& value) {
    _putenv_s(name.c_str(), value.c_str());
    SetEnvironmentVariableA(name.c_str(), value.c_str());
}

void unset_env(const std::string& name) {
    _putenv_s(name.c_str(), "");  // an empty value takes the name out
    SetEnvironmentVariableA(name.c_str(), nullptr);
}

std::string inChild(const std::function<std::string()>& f) {
    static const bool listening = [] {
        ::testing::UnitTest::GetInstance()->listeners().Append(new Reset);
        return true;
    }();
    (void)listening;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test) return "inChild outside a test";
    if (const Request* r = child_request(); r && r->test == full_name(*test)) return in_the_child(*r, f);
    const std::string result = in_a_new_child(full_name(*test));
    results.push_back(result);
    return result;
}

}  // namespace support
