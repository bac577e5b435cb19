// The support library's processes, environment and directories, which the
// tests lean on to fail one check rather than the whole run: a child gives
// back what its function returned and keeps its changes to itself, a crash
// in it is reported, its results come in the order of the calls, later
// calls see what earlier ones gave, the environment reaches the child, a
// watchdog ends a program that hangs, and a temporary directory goes with
// everything in it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "support.hpp"

using namespace support;

namespace {

int touched = 0;

TEST(InChild, GivesBackTheResultAndKeepsItsChangesToItself) {
    EXPECT_EQ(inChild([] {
                  touched = 1;
                  return std::string("done in the child");
              }),
              "done in the child");
    EXPECT_EQ(touched, 0) << "the child's change reached this process";
    EXPECT_EQ(inChild([] { return std::string(); }), "");
    const std::string big(200000, 'b');
    EXPECT_EQ(inChild([&big] { return big; }), big) << "a result of 200,000 bytes";
}

TEST(InChild, ACrashEndsOnlyTheChild) {
    const std::string r = inChild([] {
        *static_cast<volatile int*>(nullptr) = 1;
        return std::string("no crash");
    });
    EXPECT_NE(r.find("the child "), std::string::npos) << "got \"" << r << "\"";
    EXPECT_EQ(inChild([] { return std::string("after"); }), "after") << "a later child still runs";
}

TEST(InChild, EachCallSeesWhatTheEarlierOnesGave) {
    std::string seen;
    for (int i = 0; i < 4; ++i) seen += inChild([&seen, i] { return seen.empty() ? "0" : "," + std::to_string(i); });
    EXPECT_EQ(seen, "0,1,2,3");
}

TEST(InChild, TheChildHasTheEnvironmentAsSet) {
    set_env("VELORINTH_SUPPORT_TEST", "a value");
    EXPECT_STREQ(std::getenv("VELORINTH_SUPPORT_TEST"), "a value");
    EXPECT_EQ(inChild([] {
                  const char* v = std::getenv("VELORINTH_SUPPORT_TEST");
                  return std::string(v ? v : "(unset)");
              }),
              "a value");
    unset_env("VELORINTH_SUPPORT_TEST");
    EXPECT_EQ(std::getenv("VELORINTH_SUPPORT_TEST"), nullptr);
    EXPECT_EQ(inChild([] {
                  const char* v = std::getenv("VELORINTH_SUPPORT_TEST");
                  return std::string(v ? v : "(unset)");
              }),
              "(unset)");
}

TEST(Watchdog, EndsAProgramThatOutlivesItsTime) {
    EXPECT_EQ(inChild([] {
                  const Watchdog dog(1, "the end of a sleep");
                  std::this_thread::sleep_for(std::chrono::seconds(20));
                  return std::string("slept on");
              }),
              "the child ended with status 3");
    { const Watchdog dog(60, "nothing"); }
    SUCCEED() << "a watchdog destroyed in time ends nothing";
}

TEST(TempDir, IsFreshAndGoesWithEverythingInIt) {
    std::filesystem::path kept;
    {
        TempDir a, b;
        ASSERT_FALSE(a.path().empty());
        ASSERT_FALSE(b.path().empty());
        EXPECT_NE(a.path(), b.path());
        EXPECT_TRUE(std::filesystem::is_directory(a.path()));
        EXPECT_TRUE(std::filesystem::is_empty(a.path()));
        std::filesystem::create_directory(a.path() / "sub");
        std::ofstream(a.path() / "sub" / "file") << "data";
        std::filesystem::permissions(a.path() / "sub" / "file", std::filesystem::perms::owner_read,
                                     std::filesystem::perm_options::replace);
        kept = a.path();
    }
    EXPECT_FALSE(std::filesystem::exists(kept)) << kept;
}

}  // namespace
