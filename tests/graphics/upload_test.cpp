// Frames straight into the X window, under the SDL the build runs on: a
// changed frame sends its rectangles and waits for no answer from the X
// server, and a frame waits only before it draws again where the server
// may still be reading an upload from shared memory. A process whose memory
// map has lines longer than 512 bytes, one of them ending in what reads as a
// segment's line, finds the segment that really holds the window's pixels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "x11session.hpp"

using namespace e2e;

namespace {

std::map<std::string, long> probe_on(const xserver& x, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {UPLOAD_PROBE};
    argv.insert(argv.end(), args.begin(), args.end());
    const run_result r = run(argv, {"DISPLAY=" + x.display(), "PATH=/usr/bin:/bin"});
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
    bool odd_maps;  // the probe maps files of long and misleading paths first
};

TEST(DirectUpload, AFrameWaitsOnlyBeforeDrawingWhereTheServerMayStillRead) {
    const server_case cases[] = {
        {"a server that shares memory", {}, true, false},
        {"a server without shared memory", {"-extension", "MIT-SHM"}, false, false},
        {"a server that shares memory, long paths in the memory map", {}, true, true},
        {"a server without shared memory, long paths in the memory map", {"-extension", "MIT-SHM"}, false, true},
    };
    const std::filesystem::path dirs =
        std::filesystem::path(::testing::TempDir()) / ("upload_test." + std::to_string(::getpid()));
    int row = 0;
    for (const server_case& c : cases) {
        SCOPED_TRACE(c.what);
        xserver x(24, c.options);
        std::string why;
        ASSERT_TRUE(x.start(&why)) << why;
        std::vector<std::string> args;
        const std::filesystem::path dir = dirs / std::to_string(row++);
        if (c.odd_maps) {
            std::filesystem::create_directories(dir);
            args = {"--odd-maps", dir.string()};
        }
        std::map<std::string, long> f = probe_on(x, args);
        if (c.odd_maps) {
            EXPECT_EQ(f["odd_maps"], 1) << "the memory map shows the paths as meant";
        }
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
    std::filesystem::remove_all(dirs);
}

}  // namespace
