// A child process never shuts down its parent's SDL. A child that ends with
// exit() runs the static destructors it inherited, the environment's
// shut-down among them; SDL_Quit there would close the window over the X
// connection the child shares with its parent, which then loses the
// connection. Only the process that started SDL stops it: the parent goes
// on drawing, showing frames and reading keys, and ends with status 0.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "server_suite.hpp"
#include "testing.hpp"
#include "x11session.hpp"

using namespace e2e;
namespace kit = genv::testing;

namespace {

class ChildProcess : public ServerSuite {};

TEST_F(ChildProcess, EndingWithExitLeavesTheParentsWindowAlone) {
    const std::string dir = ::testing::TempDir() + "fork_" + std::to_string(::getpid());
    ASSERT_EQ(::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
    demo probe(*server, FORK_PROBE, dir);
    std::string why;
    ASSERT_TRUE(probe.started(&why)) << why;
    ASSERT_TRUE(probe.wait_for("drawn\n", 1, 20000)) << "the probe printed \"" << probe.output() << "\"";
    EXPECT_NE(probe.output().find("child ended: 0\n"), std::string::npos) << probe.output();

    // What the X server shows: the frame drawn after the child ended.
    image shot;
    ASSERT_TRUE(screenshot(*server, probe.window(), &shot, &why)) << why;
    EXPECT_EQ(shot.at(20, 20), 0xFF0000u)
        << "the red box drawn after the child ended, got " << kit::hex(shot.at(20, 20));
    EXPECT_EQ(shot.at(100, 70), 0x0000FFu) << "the blue frame drawn before, got " << kit::hex(shot.at(100, 70));

    // Keys go to the window under the pointer.
    ASSERT_EQ(server->xdotool({"mousemove", "--window", probe.window(), "60", "40"}).status, 0);
    ASSERT_EQ(server->xdotool({"key", "x"}).status, 0);
    EXPECT_TRUE(probe.wait_for("key 120\n", 1, 20000)) << "the probe printed \"" << probe.output() << "\"";
    // The pipe closes as the probe ends; its status tells whether X went wrong on the way out.
    probe.wait_for("never printed", 1, 20000);
    const int status = probe.terminate(5000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << describe_status(status) << "; the probe printed \"" << probe.output() << "\"";
    ::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
