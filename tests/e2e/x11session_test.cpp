// The harness itself: servers started at the same moment, as parallel test
// programs start them, each get a display of their own.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "x11session.hpp"

namespace {

// Lets every thread wait until all have come this far.
class meeting {
public:
    explicit meeting(int n) : left_(n) {}
    void arrive_and_wait() {
        std::unique_lock<std::mutex> lock(m_);
        if (--left_ == 0) cv_.notify_all();
        cv_.wait(lock, [this] { return left_ == 0; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    int left_;
};

TEST(XServer, ServersStartedAtOnceGetADisplayEach) {
    constexpr int n = 4;
    struct result {
        bool started = false;
        std::string why, display;
        int answer = -1;  // getmouselocation's status once all servers run
    };
    std::vector<result> results(n);
    meeting all_started(n), all_asked(n);
    std::vector<std::thread> threads;
    // A server lives as long as the thread that started it (its parent-death
    // signal belongs to that thread), so each thread keeps its own to the end.
    for (int i = 0; i < n; ++i)
        threads.emplace_back([&, i] {
            e2e::xserver x;
            result& r = results[static_cast<std::size_t>(i)];
            r.started = x.start(&r.why);
            r.display = x.display();
            all_started.arrive_and_wait();
            if (r.started) r.answer = x.xdotool({"getmouselocation"}).status;
            all_asked.arrive_and_wait();
        });
    for (auto& t : threads) t.join();

    std::set<std::string> displays;
    for (const result& r : results) {
        ASSERT_TRUE(r.started) << r.why;
        EXPECT_EQ(r.answer, 0) << r.display << " does not answer while the others run";
        displays.insert(r.display);
    }
    EXPECT_EQ(displays.size(), static_cast<std::size_t>(n)) << "two servers share a display";
}

}  // namespace
