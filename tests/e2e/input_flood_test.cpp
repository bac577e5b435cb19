// Input under a real X server: a burst of thousands of pointer motions
// followed at once by key presses loses nothing, and a quit signal or a push
// from another thread ends the wait's sleep on the X connection.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "server_suite.hpp"
#include "x11session.hpp"

using namespace e2e;

namespace {

class InputE2E : public ServerSuite {
protected:
    // The probe in one of its modes, to its end within timeout_ms; its wait status.
    int run_probe(const std::string& mode, int timeout_ms) {
        spawn_options opt;
        opt.env = {"DISPLAY=" + server->display(), "PATH=/usr/bin:/bin"};
        const pid_t pid = spawn({INPUT_PROBE, mode}, opt);
        if (pid < 0) return -1;
        int status = -1;
        if (!reap(pid, timeout_ms, &status)) {
            ::kill(pid, SIGKILL);
            reap(pid, 5000, &status);
            return -2;
        }
        return status;
    }
};

// The key presses of the burst, each unlike the one before (SDL takes a
// release and a press of one key close together for key repeat).
const std::vector<std::string> burst_keys = {"a", "s", "d", "f", "g", "h", "j", "k", "l", "q", "w", "e",
                                             "r", "t", "u", "i", "o", "p", "x", "c", "v", "b", "n", "m"};

std::vector<int> keys_before_marker(const std::string& out, std::size_t from, long* motions, long* allocs) {
    std::vector<int> keys;
    std::istringstream in(out.substr(from));
    std::string word;
    long v = 0;
    while (in >> word) {
        if (word == "key") {
            in >> v;
            keys.push_back(static_cast<int>(v));
        } else if (word == "motions") {
            in >> *motions;
            in >> word >> word >> *allocs;  // "wait allocations <n>"
            break;
        }
    }
    return keys;
}

TEST_F(InputE2E, ABurstOfMotionsThenKeysLosesNothing) {
    const int motions_sent = 4000;
    const int rounds = 3;  // the first warms the queue up
    demo probe(*server, INPUT_PROBE, ::testing::TempDir());
    std::string why;
    ASSERT_TRUE(probe.started(&why)) << why;

    std::vector<std::string> args;
    for (int i = 0; i < motions_sent; ++i) {
        args.push_back("mousemove");
        args.push_back("--window");
        args.push_back(probe.window());
        args.push_back(std::to_string(20 + i % 560));
        args.push_back(std::to_string(20 + (i / 560) * 20 + (i % 2)));
    }
    args.push_back("key");
    args.push_back("--delay");
    args.push_back("0");
    std::vector<int> want;
    for (int r = 0; r < 4; ++r) {
        for (const std::string& k : burst_keys) {
            args.push_back(k);
            want.push_back(k[0]);
        }
    }

    // F12 makes the probe report and count afresh: first the window's own events.
    ASSERT_EQ(server->xdotool({"key", "F12"}).status, 0);
    ASSERT_TRUE(probe.wait_for("wait allocations", 1, 20000)) << "no report; got \"" << probe.output() << "\"";
    std::size_t from = probe.output().size();
    long wait_allocations = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const run_result r = server->xdotool(args);
        ASSERT_EQ(r.status, 0) << "xdotool: " << describe_status(r.status);
        sleep_ms(50);
        ASSERT_EQ(server->xdotool({"key", "F12"}).status, 0);
        ASSERT_TRUE(probe.wait_for("wait allocations", round + 2, 60000))
            << "no report after the burst; the probe printed \"" << probe.output().substr(from) << "\"";
        long motions = -1, allocs = -1;
        const std::vector<int> got = keys_before_marker(probe.output(), from, &motions, &allocs);
        from = probe.output().size();
        EXPECT_EQ(got, want) << "every key press of the burst, in order";
        EXPECT_EQ(motions, motions_sent) << "every motion of the burst";
        std::cout << "round " << round << ": " << got.size() << " of " << want.size() << " key presses, " << motions
                  << " of " << motions_sent << " motions, " << allocs << " allocations in the wait" << std::endl;
        wait_allocations += allocs;
    }
    // The queue grows by doubling while a backlog outgrows it, and never per event.
    EXPECT_LE(wait_allocations, 3) << "allocations in the wait for " << rounds << " bursts";
    const int status = probe.terminate(10000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe_status(status);
}

TEST_F(InputE2E, AQuitSignalRightBeforeTheSleepEndsInput) {
    const int status = run_probe("--term-at-sleep", 20000);
    ASSERT_NE(status, -2) << "the probe slept through SIGTERM raised right before its wait slept";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe_status(status);
}

TEST_F(InputE2E, APushFromAnotherThreadRightBeforeTheSleepWakesTheWait) {
    const int status = run_probe("--push-at-sleep", 20000);
    ASSERT_NE(status, -2) << "the probe slept through a push and wake-up right before its wait slept";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe_status(status);
}

}  // namespace
