// Standard output caught by the kit: every way of printing, in order, and
// the output given back afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "testing.hpp"

namespace kit = genv::testing;

namespace {

// A failed check prints to standard output as well, so each test takes what
// was printed and stops the capture before it checks anything.
TEST(CaptureStdout, CatchesStdioAndStreamsInOrder) {
    kit::capture_stdout out;
    const bool active = out.active();
    std::printf("one ");
    std::cout << "two ";
    std::cout << 75;  // unflushed, without a line end, as the list box prints
    std::printf("%s", "!");
    const std::string got = out.stop();
    EXPECT_TRUE(active);
    EXPECT_EQ(got, "one two 75!");
}

TEST(CaptureStdout, CatchesPlainWritesToTheDescriptor) {
    kit::capture_stdout out;
    const ssize_t n = ::write(1, "three", 5);
    const std::string got = out.stop();
    EXPECT_EQ(n, 5);
    EXPECT_EQ(got, "three");
}

TEST(CaptureStdout, TakeStartsAfreshAndStopGivesTheRest) {
    kit::capture_stdout out;
    std::cout << "first";
    const std::string first = out.take();
    const std::string none = out.take();
    std::printf("second");
    const std::string second = out.take();
    std::printf("third");
    const std::string rest = out.stop();
    std::printf("%s", "");  // output is the terminal's again; nothing more is caught
    const std::string after = out.take();
    EXPECT_EQ(first, "first");
    EXPECT_EQ(none, "");
    EXPECT_EQ(second, "second");
    EXPECT_EQ(rest, "third");
    EXPECT_EQ(after, "");
    EXPECT_FALSE(out.active());
}

// More than a pipe holds: a capture that blocked on a full buffer would hang here.
TEST(CaptureStdout, ALargeOutputIsKeptWhole) {
    kit::capture_stdout out;
    const std::string line(999, 'x');
    for (int i = 0; i < 300; ++i) std::cout << line << '\n';
    const std::string got = out.stop();
    ASSERT_EQ(got.size(), 300u * 1000u);
    EXPECT_EQ(got.substr(0, 1000), line + "\n");
    EXPECT_EQ(got.substr(got.size() - 1000), line + "\n");
}

TEST(CaptureStdout, NestedCapturesGiveTheOutputBackToTheOneOutside) {
    kit::capture_stdout outer;
    std::cout << "a";
    std::string inner_text;
    {
        kit::capture_stdout inner;
        std::cout << "b";
        std::printf("c");
        inner_text = inner.take();
        std::cout << "d";  // left untaken: goes with the inner capture
    }
    std::printf("e");
    const std::string outer_text = outer.stop();
    EXPECT_EQ(inner_text, "bc");
    EXPECT_EQ(outer_text, "ae");
}

TEST(CaptureStdout, OutputBeforeTheCaptureIsNotInIt) {
    std::string got;
    {
        kit::capture_stdout outer;  // keeps the terminal clean
        std::printf("before ");     // still in stdio's buffer when the next capture starts
        kit::capture_stdout out;
        std::printf("during");
        got = out.take();
    }
    EXPECT_EQ(got, "during");
}

}  // namespace
