// A child process run under ptrace and killed with SIGKILL as it enters its
// n-th system call, counted from the moment it asks to be traced: the way
// the save tests stop a save at every step it takes. Which calls returned
// before the kill, and what they returned, tells how far the save got.
#pragma once

#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace syscalltrace {

// A system call that returned: its number, its arguments and what it gave back.
struct Call {
    unsigned long long nr = 0;
    unsigned long long args[6] = {};
    long long ret = 0;
};

struct Run {
    std::string problem;     // why the child could not be traced; then nothing else holds
    bool killed = false;     // killed as it entered call killAt, before that call ran
    int status = 0;          // how it ended otherwise, as waitpid tells
    long entered = 0;        // the calls it entered, the one it was killed at included
    std::vector<Call> done;  // the calls that returned, in order
};

// In the child: from here on its system calls are counted. The first few
// are those of the stop itself.
inline void startTracing() {
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(125);
    ::raise(SIGSTOP);
}

// Runs child in a child process, which must call startTracing() and end
// with _exit, and kills it as it enters call killAt (0: never).
inline Run traceChild(long killAt, const std::function<void()>& child) {
    Run run;
    std::cout.flush();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        run.problem = "no fork";
        return run;
    }
    if (pid == 0) {
        child();
        ::_exit(0);
    }
    int st = 0;
    if (::waitpid(pid, &st, 0) != pid || !WIFSTOPPED(st)) {
        run.problem = WIFEXITED(st) && WEXITSTATUS(st) == 125 ? "ptrace is not allowed here"
                                                              : "the child never stopped for its tracer";
        return run;
    }
    // the child dies with this process, should the tracer end first
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    Call pending;
    int deliver = 0;
    for (;;) {
        ::ptrace(PTRACE_SYSCALL, pid, nullptr, deliver);
        deliver = 0;
        if (::waitpid(pid, &st, 0) != pid) {
            run.problem = "lost the child";
            return run;
        }
        if (WIFEXITED(st) || WIFSIGNALED(st)) break;
        if (WSTOPSIG(st) != (SIGTRAP | 0x80)) {
            // a signal of its own: it gets it as it would untraced
            deliver = WSTOPSIG(st);
            continue;
        }
        __ptrace_syscall_info info{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) <= 0) {
            run.problem = "this kernel tells no system call's details (PTRACE_GET_SYSCALL_INFO)";
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &st, 0);
            return run;
        }
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
            if (++run.entered == killAt) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &st, 0);
                run.killed = true;
                break;
            }
            pending.nr = info.entry.nr;
            for (int i = 0; i < 6; ++i) pending.args[i] = info.entry.args[i];
        } else if (info.op == PTRACE_SYSCALL_INFO_EXIT) {
            pending.ret = info.exit.rval;
            run.done.push_back(pending);
        }
    }
    run.status = st;
    return run;
}

}  // namespace syscalltrace
