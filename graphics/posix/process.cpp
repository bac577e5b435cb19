// The process and its threads, on POSIX systems.
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <initializer_list>

#include "platform.hpp"

namespace genv::detail {

// A program's standard output is the one it was started with.
void connect_standard_output() {}

void set_env(const char* name, const char* value) { ::setenv(name, value, 1); }

void unset_env(const char* name) { ::unsetenv(name); }

unsigned long process_id() { return static_cast<unsigned long>(::getpid()); }

namespace {

// Every signal but those that report a fault of the thread itself.
sigset_t helper_thread_mask() {
    sigset_t set;
    sigfillset(&set);
    for (const int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) sigdelset(&set, s);
    return set;
}

}  // namespace

// A new thread starts with its creator's signal mask: the mask is set
// around the creation, so that no signal can reach the thread before it
// would have blocked it itself.
std::thread start_helper_thread(const char* name, std::function<void()> body) {
    const sigset_t blocked = helper_thread_mask();
    sigset_t old;
    pthread_sigmask(SIG_BLOCK, &blocked, &old);
    std::thread t([name, body = std::move(body)] {
        pthread_setname_np(pthread_self(), name);
        body();
    });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return t;
}

}  // namespace genv::detail
