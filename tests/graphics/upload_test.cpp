// Frames straight into the X window, under the SDL the build runs on: a
// changed frame sends its rectangles and waits for no answer from the X
// server, and a frame waits only before it draws again where the server
// may still be reading an upload from shared memory.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "x11session.hpp"

using namespace e2e;

namespace {

std::map<std::string, long> probe_on(const xserver& x) {
    const run_result r = run({UPLOAD_PROBE}, {"DISPLAY=" + x.display(), "PATH=/usr/bin:/bin"});
    EXPECT_EQ(r.status, 0) << describe_status(r.status) << "; printed:\n" << r.out;
    std::map<std::string, long> facts;
    std::istringstream in(r.out);
    std::string name;
    long value = 0;
    while (in >> name >> value) facts[name] = value;
    return facts;
}

struct server_case {
    const char* what;
    std::vector<std::string> options;
    bool shared;
};

TEST(DirectUpload, AFrameWaitsOnlyBeforeDrawingWhereTheServerMayStillRead) {
    const server_case cases[] = {
        {"a server that shares memory", {}, true},
        {"a server without shared memory", {"-extension", "MIT-SHM"}, false},
    };
    for (const server_case& c : cases) {
        SCOPED_TRACE(c.what);
        xserver x(24, c.options);
        std::string why;
        ASSERT_TRUE(x.start(&why)) << why;
        std::map<std::string, long> f = probe_on(x);
        EXPECT_EQ(f["direct"], 1);
        EXPECT_EQ(f["shared"], c.shared ? 1 : 0);
        EXPECT_GT(f["frame_requests"], 0);
        EXPECT_EQ(f["frame_round_trip"], 0) << "a changed frame read an answer from the server";
        EXPECT_EQ(f["waits_elsewhere"], 0);
        EXPECT_EQ(f["waits_same_place"], c.shared ? 1 : 0);
        EXPECT_EQ(f["waits_after_answer"], 0);
        EXPECT_EQ(f["wrong_pixels"], 0);
        EXPECT_EQ(f["waits_unrecorded"], c.shared ? 2 : 0);
        EXPECT_EQ(f["wrong_pixels_unrecorded"], 0);
        EXPECT_EQ(f["sdl_uploads"], 0);
    }
}

}  // namespace
