// Start-up before main and shut-down at exit, seen from outside the process.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

struct outcome {
    int status;
    std::string out;
};

outcome run(const std::string& env) {
    const std::string cmd = env + " " + STARTUP_PROBE + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    outcome o{-1, {}};
    if (!p) return o;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) o.out += buf;
    const int st = pclose(p);
    o.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return o;
}

TEST(Startup, FailingVideoEndsTheProcessBeforeMain) {
    const outcome o = run("SDL_VIDEODRIVER=no-such-driver");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "") << "main must not run, and nothing is printed";
}

TEST(Startup, NormalRunEndsCleanly) {
    const outcome o = run("SDL_VIDEODRIVER=dummy");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "main ran\n");
}

}  // namespace
