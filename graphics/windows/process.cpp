// The process and its threads, on Windows.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "platform.hpp"

namespace genv::detail {

// A GUI program (linked with -mwindows, so that it opens no console window
// of its own) starts without standard handles, and what it prints is lost,
// unless the one who started it redirected them. Started from a console, it
// writes to that console, as a console program would.
void connect_standard_output() {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    std::FILE* f = nullptr;
    freopen_s(&f, "CONOUT$", "w", stdout);
    freopen_s(&f, "CONOUT$", "w", stderr);
}

// SDL reads the C library's copy of the environment (getenv); a child
// process gets the system's. Both are set.
void set_env(const char* name, const char* value) {
    _putenv_s(name, value);
    SetEnvironmentVariableA(name, value);
}

void unset_env(const char* name) {
    _putenv_s(name, "");  // an empty value removes the name
    SetEnvironmentVariableA(name, nullptr);
}

unsigned long process_id() { return GetCurrentProcessId(); }

namespace {

// SetThreadDescription came with Windows 10 1607; older systems, and Wine
// before 5.0, lack it, so it is looked up rather than linked.
void name_this_thread(const char* name) {
    using set_description = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (!kernel) return;
    auto set =
        reinterpret_cast<set_description>(reinterpret_cast<void (*)()>(GetProcAddress(kernel, "SetThreadDescription")));
    if (!set) return;
    wchar_t wide[64];
    int n = MultiByteToWideChar(CP_UTF8, 0, name, -1, wide, 64);
    if (n > 0) set(GetCurrentThread(), wide);
}

}  // namespace

// Windows delivers a console's Ctrl+C on a thread of its own, never on
// ours, so there is no signal to keep away from the helper.
std::thread start_helper_thread(const char* name, std::function<void()> body) {
    return std::thread([name, body = std::move(body)] {
        name_this_thread(name);
        body();
    });
}

}  // namespace genv::detail
