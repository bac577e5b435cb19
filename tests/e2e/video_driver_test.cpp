// Which video drivers a program on the library gets. With no display, the
// demo and a probe end with status 1 at once and print nothing, whether they
// have a terminal or not: SDL must not go on to a driver that shows no
// window (a text-mode one on a terminal, the frame buffer, SDL2's offscreen
// driver, KMS/DRM) and leave the program running with nobody to see it. An X
// server's display, and a driver the environment names, still give a window.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "server_suite.hpp"
#include "x11session.hpp"

using namespace e2e;

namespace {

constexpr int limit_ms = 20000;

struct outcome {
    bool ended = false;
    int status = -1;  // the wait status, once ended
    std::string out;  // standard output and standard error
};

// Runs argv with exactly the environment env: on a terminal of its own (a
// pty that is its controlling terminal), or with no terminal at all, its
// output into a pipe. Killed when it has not ended within limit_ms.
outcome run_program(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool terminal) {
    std::vector<char*> args, vars;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& v : env) vars.push_back(const_cast<char*>(v.c_str()));
    vars.push_back(nullptr);
    outcome o;
    std::fflush(nullptr);
    int out = -1;
    pid_t pid;
    const pid_t parent = ::getpid();
    if (terminal) {
        pid = ::forkpty(&out, nullptr, nullptr, nullptr);
    } else {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return o;
        pid = ::fork();
        if (pid == 0) {
            ::setsid();  // no controlling terminal
            const int null = ::open("/dev/null", O_RDONLY);
            ::dup2(null, STDIN_FILENO);
            ::dup2(fds[1], STDOUT_FILENO);
            ::dup2(fds[1], STDERR_FILENO);
        }
        ::close(fds[1]);
        out = fds[0];
        if (pid == 0) ::close(out);
    }
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        ::execve(args[0], args.data(), vars.data());
        ::_exit(127);
    }
    if (pid < 0) {
        if (out >= 0) ::close(out);
        return o;
    }
    // Reads what is there within wait_ms; false once nothing more can come
    // (a pty's reader gets EIO when the program is gone).
    bool open = true;
    const auto read_some = [&](int wait_ms) {
        pollfd p{out, POLLIN, 0};
        if (!open || ::poll(&p, 1, wait_ms) <= 0) return false;
        char buf[4096];
        const ssize_t n = ::read(out, buf, sizeof buf);
        if (n > 0) {
            o.out.append(buf, static_cast<std::size_t>(n));
            return true;
        }
        if (n == 0 || errno != EINTR) open = false;
        return false;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    while (!o.ended && std::chrono::steady_clock::now() < end) {
        if (!read_some(20) && !open) sleep_ms(20);
        o.ended = ::waitpid(pid, &o.status, WNOHANG) == pid;
    }
    if (!o.ended) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &o.status, 0) < 0 && errno == EINTR) {
        }
    }
    while (read_some(0)) {
    }
    ::close(out);
    return o;
}

// A display number whose server is not there.
std::string absent_display() {
    for (int n = 4700; n < 4800; ++n) {
        struct stat st;
        const std::string d = std::to_string(n);
        if (::lstat(("/tmp/.X11-unix/X" + d).c_str(), &st) != 0 && ::lstat(("/tmp/.X" + d + "-lock").c_str(), &st) != 0)
            return ":" + d;
    }
    return "";
}

// What a program on a desktop's terminal has, less the display.
std::vector<std::string> base_env() { return {"PATH=/usr/bin:/bin", "HOME=/nonexistent", "TERM=xterm"}; }

// A text-mode driver prints screenfuls: the start is enough to tell.
std::string describe(const outcome& o) {
    const std::string shown = o.out.size() > 200 ? o.out.substr(0, 200) + "..." : o.out;
    return (o.ended ? describe_status(o.status) : "still running after " + std::to_string(limit_ms / 1000) + " s") +
           ", printed " + std::to_string(o.out.size()) + " bytes: \"" + shown + "\"";
}

TEST(VideoDriver, WithNoDisplayTheProgramEndsWithStatusOne) {
    const std::string absent = absent_display();
    ASSERT_FALSE(absent.empty());
    const std::string runtime = ::testing::TempDir() + "video_driver_runtime_" + std::to_string(::getpid());
    ASSERT_EQ(::system(("rm -rf '" + runtime + "' && mkdir -m 700 -p '" + runtime + "'").c_str()), 0);
    const struct {
        const char* what;
        std::vector<std::string> env;
    } displays[] = {
        {"no DISPLAY", {}},
        {"DISPLAY with no server", {"DISPLAY=" + absent}},
        {"a Wayland display with no compositor", {"WAYLAND_DISPLAY=wayland-absent", "XDG_RUNTIME_DIR=" + runtime}},
    };
    for (const auto& d : displays)
        for (const char* program : {VELORINTH_DEMO, OPEN_PROBE})
            for (const bool terminal : {false, true}) {
                SCOPED_TRACE(std::string(d.what) + ", " + program + (terminal ? ", on a terminal" : ", no terminal"));
                std::vector<std::string> env = base_env();
                env.insert(env.end(), d.env.begin(), d.env.end());
                const outcome o = run_program({program}, env, terminal);
                EXPECT_TRUE(o.ended && WIFEXITED(o.status) && WEXITSTATUS(o.status) == 1) << describe(o);
                EXPECT_TRUE(o.out.empty()) << describe(o);
            }
    ::system(("rm -rf '" + runtime + "'").c_str());
}

// The dummy driver, which every headless test uses, gives a window when the
// environment names it, with a display or without.
TEST(VideoDriver, TheDummyDriverOpensWhenNamed) {
    for (const bool terminal : {false, true}) {
        SCOPED_TRACE(terminal ? "on a terminal" : "no terminal");
        std::vector<std::string> env = base_env();
        env.push_back("SDL_VIDEODRIVER=dummy");
        const outcome o = run_program({OPEN_PROBE}, env, terminal);
        EXPECT_TRUE(o.ended && WIFEXITED(o.status) && WEXITSTATUS(o.status) == 0) << describe(o);
        EXPECT_NE(o.out.find("opened dummy"), std::string::npos) << o.out;
    }
}

class VideoDriverOnX : public ServerSuite {};

TEST_F(VideoDriverOnX, AnXServerGivesAnX11Window) {
    const struct {
        const char* what;
        std::vector<std::string> env;
    } cases[] = {
        {"the display alone", {"DISPLAY=" + server->display()}},
        {"x11 named", {"DISPLAY=" + server->display(), "SDL_VIDEODRIVER=x11"}},
        {"a Wayland display with no compositor beside",
         {"DISPLAY=" + server->display(), "WAYLAND_DISPLAY=wayland-absent"}},
    };
    for (const auto& c : cases)
        for (const bool terminal : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (terminal ? ", on a terminal" : ", no terminal"));
            std::vector<std::string> env = base_env();
            env.insert(env.end(), c.env.begin(), c.env.end());
            const outcome o = run_program({OPEN_PROBE}, env, terminal);
            EXPECT_TRUE(o.ended && WIFEXITED(o.status) && WEXITSTATUS(o.status) == 0) << describe(o);
            EXPECT_NE(o.out.find("opened x11"), std::string::npos) << o.out;
        }
}

}  // namespace
