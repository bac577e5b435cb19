// Processes on POSIX systems: a fork that runs a function and hands its
// result back through a pipe, programs run with a changed environment, and
// the user nobody, for the tests of what a user without root's rights may do.
#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "support.hpp"

// Both ways of running a child work alike: flush, fork, let the child write into a pipe, read it
// to its end, then collect the exit status. inChild carries back a function's string, run_program
// a program's standard output. Flushing first keeps buffered output from being printed by both
// processes. The environment setters and become_nobody change the calling process itself, and
// children forked later inherit that.
extern char** environ;

namespace support {

std::string inChild(const std::function<std::string()>& f) {
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    std::cout.flush();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const std::string r = f();
        // The status tells the parent whether the whole result went out: 0 for a full write, 2 for
        // a short or failed one.
        const ssize_t n = ::write(fds[1], r.data(), r.size());
        ::_exit(n == static_cast<ssize_t>(r.size()) ? 0 : 2);
    }
    ::close(fds[1]);
    std::string r;
    char buf[4096];
    // read gives 0 once every write end is closed, so the parent has to close its own first.
    // Draining before waitpid lets a child write more than the pipe holds without blocking for
    // good.
    for (ssize_t k; (k = ::read(fds[0], buf, sizeof buf)) > 0;) r.append(buf, static_cast<std::size_t>(k));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) return r + "the child died of signal " + std::to_string(WTERMSIG(status));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return r + "the child ended with status " + std::to_string(WEXITSTATUS(status));
    return r;
}

Outcome run_program(const std::string& program, const std::vector<std::string>& args,
                    const std::vector<std::pair<std::string, std::string>>& set,
                    const std::vector<std::string>& unset) {
    // Everything the child needs is made before the fork: after it, only
    // calls that are safe in a copy of a process with threads.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // An inherited entry is dropped when its name is in unset or set, so a name in both ends
        // up with the value from set.
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = std::find(unset.begin(), unset.end(), name) != unset.end();
        for (const auto& kv : set) replaced = replaced || kv.first == name;
        if (!replaced) env.push_back(entry);
    }
    for (const auto& [name, value] : set) env.push_back(name + "=" + value);
    std::vector<char*> envp, argv{const_cast<char*>(program.c_str())};
    // The pointers reach into env's strings, so env must not grow from here on.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe(fds) != 0) return {-1, {}};
    std::cout.flush();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], 1);
        ::close(fds[1]);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 2);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return {-1, {}};
    }
    Outcome o{-1, {}};
    char buf[4096];
    for (ssize_t k; (k = ::read(fds[0], buf, sizeof buf)) > 0;) o.out.append(buf, static_cast<std::size_t>(k));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A program killed by signal 11 gives 139, and one that execve could not start gives 127.
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return o;
}

void set_env(const std::string& name, const std::string& value) { ::setenv(name.c_str(), value.c_str(), 1); }
void unset_env(const std::string& name) { ::unsetenv(name.c_str()); }

const passwd* nobody() { return ::getpwnam("nobody"); }

bool become_nobody() {
    const passwd* who = nobody();
    // The groups and the group id go first, because after setuid the process no longer has the
    // right to change them.
    return who && ::setgroups(0, nullptr) == 0 && ::setgid(who->pw_gid) == 0 && ::setuid(who->pw_uid) == 0 &&
           ::geteuid() != 0;
}

}  // namespace support
