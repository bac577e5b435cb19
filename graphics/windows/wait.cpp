// The wait's sleep on Windows: MsgWaitForMultipleObjectsEx on the thread's
// message queue, where the window's input arrives, and on an event that
// wake_up sets. MWMO_INPUTAVAILABLE wakes for any message in the queue,
// also one that an earlier look saw and left there, so the sleep never
// misses input that came before it began, and needs no pump first.
#include <windows.h>

#include <atomic>

#include "platform.hpp"

namespace genv::detail {

namespace {

// An auto-reset event: a wake-up set before the sleep keeps it signalled
// until the sleep takes it.
std::atomic<HANDLE> wake_event{nullptr};
bool pumped = false;

}  // namespace

std::vector<std::string> window_drivers() { return {"windib"}; }

void open_wake() {
    if (wake_event.load()) return;
    wake_event.store(CreateEventW(nullptr, FALSE, FALSE, nullptr));
}

void wake_up() {
    if (HANDLE e = wake_event.load()) SetEvent(e);
}

void find_connection() {}
void mark_pump() { pumped = true; }
bool quiet_since_pump() { return pumped; }
void forget_pump() { pumped = false; }

bool sleep_sees_input() { return wake_event.load() != nullptr; }

void sleep_until_input(int timeout_ms) {
    const DWORD timeout = timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms);
    HANDLE e = wake_event.load();
    if (!e) {
        Sleep(timeout_ms < 0 ? 10 : timeout);
        return;
    }
    MsgWaitForMultipleObjectsEx(1, &e, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

}  // namespace genv::detail
