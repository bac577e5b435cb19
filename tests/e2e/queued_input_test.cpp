// Events that Xlib read from the X connection during another call sit in
// its own queue, where a sleep on the connection does not see them. The
// wait still hands them out at once, with no input after them: the motion
// of a pointer warp, an event pushed from the program's own thread, and key
// presses that came in while the program uploaded a frame. And a pointer
// motion that changes nothing on screen costs one pump per sleep, not one
// more before each sleep.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "server_suite.hpp"
#include "x11session.hpp"

using namespace e2e;

namespace {

class QueuedInput : public ServerSuite {};

// "pumps <n> sleeps <m>" reports in the probe's output, in order.
std::vector<std::pair<long, long>> reports(const std::string& out) {
    std::vector<std::pair<long, long>> r;
    std::istringstream in(out);
    std::string word;
    while (in >> word) {
        if (word != "pumps") continue;
        long p = -1, s = -1;
        in >> p >> word >> s;
        r.emplace_back(p, s);
    }
    return r;
}

TEST_F(QueuedInput, EventsXlibHoldsComeOutWithoutFurtherInput) {
    const std::string dir = ::testing::TempDir() + "queued_input_" + std::to_string(::getpid());
    ASSERT_EQ(::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
    demo probe(*server, QUEUED_PROBE, dir);
    std::string why;
    ASSERT_TRUE(probe.started(&why)) << why;

    // A key the probe answers shows that the window's own events are through.
    ASSERT_EQ(server->xdotool({"key", "x"}).status, 0);
    ASSERT_TRUE(probe.wait_for("key 120", 1, 20000)) << "the probe printed \"" << probe.output() << "\"";

    // The warp's motion: the warp waits for the server, which sends the motion first.
    ASSERT_EQ(server->xdotool({"key", "w"}).status, 0);
    ASSERT_TRUE(probe.wait_for("warped", 1, 20000)) << "the probe printed \"" << probe.output() << "\"";
    EXPECT_TRUE(probe.wait_for("moved 123 45", 1, 10000))
        << "the warp's motion did not come out without further input; the probe printed \"" << probe.output() << "\"";

    // A push from the program's own thread.
    ASSERT_EQ(server->xdotool({"key", "q"}).status, 0);
    EXPECT_TRUE(probe.wait_for("timer 4444", 1, 10000))
        << "the push did not come out without further input; the probe printed \"" << probe.output() << "\"";

    // A push from the program's own thread, then a warp: both come out, in that order.
    ASSERT_EQ(server->xdotool({"key", "p"}).status, 0);
    EXPECT_TRUE(probe.wait_for("moved 77 66", 1, 10000))
        << "the push and the warp did not come out without further input; the probe printed \"" << probe.output()
        << "\"";
    const std::size_t pushed = probe.output().find("timer 4343"), moved = probe.output().find("moved 77 66");
    EXPECT_TRUE(pushed != std::string::npos && pushed < moved)
        << "the push first; the probe printed \"" << probe.output() << "\"";

    // A key press that reached the connection before the probe uploaded its frame.
    ASSERT_EQ(server->xdotool({"key", "u"}).status, 0);
    ASSERT_TRUE(probe.wait_for("busy", 1, 20000)) << "the probe printed \"" << probe.output() << "\"";
    ASSERT_EQ(server->xdotool({"key", "b"}).status, 0);
    std::ofstream(dir + "/go") << "go\n";
    EXPECT_TRUE(probe.wait_for("key 98", 1, 10000))
        << "the key pressed during the upload did not come out without further input; the probe printed \""
        << probe.output() << "\"";

    // Motions over a frame that does not change: one pump per sleep.
    ASSERT_EQ(server->xdotool({"key", "F12"}).status, 0);
    ASSERT_TRUE(probe.wait_for("pumps", 1, 20000)) << "the probe printed \"" << probe.output() << "\"";
    std::vector<std::string> moves;
    for (int i = 0; i < 100; ++i) {
        for (const std::string& a : {std::string("mousemove"), std::to_string(10 + 5 * i), std::to_string(400 + i % 7),
                                     std::string("sleep"), std::string("0.005")})
            moves.push_back(a);
    }
    ASSERT_EQ(server->xdotool(moves).status, 0);
    ASSERT_EQ(server->xdotool({"key", "F12"}).status, 0);
    ASSERT_TRUE(probe.wait_for("pumps", 2, 20000)) << "the probe printed \"" << probe.output() << "\"";
    const auto r = reports(probe.output());
    ASSERT_EQ(r.size(), 2u) << probe.output();
    const long pumps = r[1].first, sleeps = r[1].second;
    std::cout << "100 motions and a key: " << pumps << " pumps, " << sleeps << " sleeps" << std::endl;
    // Paced 5 ms apart, the motions wake the probe one by one, or nearly so.
    ASSERT_GE(sleeps, 20) << "the motions came in too few batches to tell";
    EXPECT_LE(pumps, sleeps + 2) << "a pump before each sleep, where nothing talked to the server since the last one";

    const int status = probe.terminate(10000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe_status(status);
}

}  // namespace
