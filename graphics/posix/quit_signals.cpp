// SIGINT and SIGTERM end the wait whenever they come.
//
// SDL turns SIGINT and SIGTERM into a quit with a handler of its own, but
// that handler cannot wake a wait that sleeps in poll() (under SDL 1.2.15 it
// queues SDL_QUIT, under SDL2 it only marks a quit for the next pump). Our
// handler goes in front of it: it notes the quit, writes the wake pipe and
// then calls SDL's. It is installed only where a handler is there to chain
// to; a signal left at its default still ends the process.

#include <cerrno>
#include <csignal>
#include <cstring>

#include "event_ring.hpp"
#include "platform.hpp"

namespace genv::detail {

namespace {

constexpr int quit_signals[] = {SIGINT, SIGTERM};
struct sigaction chained[2];
struct sigaction ours;
bool signals_taken = false;

int signal_index(int sig) { return sig == SIGINT ? 0 : 1; }

void on_quit_signal(int sig, siginfo_t* info, void* context) {
    const int saved_errno = errno;
    note_quit_signal();
    wake_up();
    const struct sigaction& next = chained[signal_index(sig)];
    if (next.sa_flags & SA_SIGINFO) {
        if (next.sa_sigaction) next.sa_sigaction(sig, info, context);
    } else if (next.sa_handler != SIG_DFL && next.sa_handler != SIG_IGN) {
        next.sa_handler(sig);
    }
    // SDL's handler puts itself back with signal(); ours goes in front again.
    ::sigaction(sig, &ours, nullptr);
    errno = saved_errno;
}

bool is_handler(const struct sigaction& sa) {
    if (sa.sa_flags & SA_SIGINFO) return sa.sa_sigaction != nullptr;
    return sa.sa_handler != SIG_DFL && sa.sa_handler != SIG_IGN;
}

}  // namespace

void take_quit_signals() {
    if (signals_taken) return;
    signals_taken = true;
    std::memset(&ours, 0, sizeof ours);
    ours.sa_sigaction = on_quit_signal;
    ours.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&ours.sa_mask);
    for (const int s : quit_signals) sigaddset(&ours.sa_mask, s);
    for (const int s : quit_signals) {
        struct sigaction prev;
        if (::sigaction(s, nullptr, &prev) != 0) continue;
        if ((prev.sa_flags & SA_SIGINFO) && prev.sa_sigaction == on_quit_signal) continue;
        if (!is_handler(prev)) continue;
        chained[signal_index(s)] = prev;
        ::sigaction(s, &ours, nullptr);
    }
}

void give_back_quit_signals() {
    if (!signals_taken) return;
    signals_taken = false;
    for (const int s : quit_signals) {
        struct sigaction now;
        if (::sigaction(s, nullptr, &now) != 0) continue;
        if ((now.sa_flags & SA_SIGINFO) && now.sa_sigaction == on_quit_signal)
            ::sigaction(s, &chained[signal_index(s)], nullptr);
    }
}

}  // namespace genv::detail
