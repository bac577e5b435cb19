// The window's close as the kit queues it: a program's own loop handles
// the script, then ends. Input stays ended, so this is a program of its own.
#include <gtest/gtest.h>

#include <vector>

#include "form.hpp"
#include "graphics.hpp"
#include "testing.hpp"
#include "widget.hpp"

namespace kit = genv::testing;

namespace {

class Recorder : public Widget {
public:
    Recorder() : Widget(10, 10, 100, 50) {}
    void draw() const override {}
    void handle(genv::event ev) override { seen.push_back(ev); }
    std::vector<genv::event> seen;
};

TEST(CloseWindow, EndsTheFormsOwnLoopAfterTheScript) {
    ASSERT_TRUE(kit::open_window());
    Form form;
    Recorder r;
    form.add(r);
    ASSERT_TRUE(kit::click(50, 30));
    ASSERT_TRUE(kit::type("ok"));
    kit::close_window();
    ASSERT_EQ(kit::backlog(), 0u);
    form.run();  // returns only once the close arrives
    ASSERT_EQ(r.seen.size(), 7u);
    EXPECT_TRUE(kit::same_event(r.seen[6], kit::key_event(-'k')));
    EXPECT_FALSE(genv::gin) << "input has ended";

    // nothing more reaches a form once input has ended
    ASSERT_TRUE(kit::key('x'));
    EXPECT_EQ(kit::run(form), 0u);
    EXPECT_EQ(r.seen.size(), 7u);
}

}  // namespace
