// Real input into the demo's window, as a user gives it: xdotool's pointer
// moves in the window's coordinates, clicks and wheel turns (buttons 4 and
// 5), keys by their X names and text typed through the server's layout, and
// F1 followed by the wait for the save's confirmation.
//
// A suite's fixture derives from it and hands it the server and the program
// once the window is shown. Program is the demo itself or the Windows demo
// under Wine: what it needs of one is its window and its standard output.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "form_facts.hpp"
#include "x11session.hpp"

namespace e2e {

template <class Program>
class demo_driver {
protected:
    // The input goes to app's window on x from now on; `confirmation` is the
    // line the program prints after a save, its line end included.
    void drive(const xserver& x, Program& app, std::string confirmation) {
        x_ = &x;
        app_ = &app;
        confirmation_ = std::move(confirmation);
    }

    void xdo(std::vector<std::string> args) {
        const run_result r = x_->xdotool(args);
        std::string line;
        for (const auto& a : args) line += " " + a;
        EXPECT_EQ(r.status, 0) << "xdotool" << line << ": " << describe_status(r.status);
        // Lets the X server's clock move on between two commands: a release
        // and a press of the same key less than 2 ms apart are taken for key
        // repeat, and both dropped.
        sleep_ms(20);
    }
    void move(demotest::point p) {
        xdo({"mousemove", "--window", app_->window(), std::to_string(p.x), std::to_string(p.y)});
    }
    void click(int button = 1, int times = 1) {
        xdo({"click", "--repeat", std::to_string(times), "--delay", "40", std::to_string(button)});
    }
    void click_at(demotest::point p, int times = 1) {
        move(p);
        click(1, times);
    }
    void keys(const std::vector<std::string>& names) {
        std::vector<std::string> args = {"key", "--delay", "40"};
        args.insert(args.end(), names.begin(), names.end());
        xdo(args);
    }
    void keys(const std::string& name, int times) { keys(std::vector<std::string>(times, name)); }
    void type(const std::string& utf8) { xdo({"type", "--delay", "40", utf8}); }

    // A step of the scripted sessions: the wheel and the page keys scroll the
    // first list to line 4, a click and the arrows select "Sunday", and two
    // deletes take "Sunday" and "January".
    void delete_sunday_and_january() {
        move(demotest::on_days);
        click(5, 3);
        click(4, 1);
        keys("Next", 3);
        keys({"Prior"});
        click_at(demotest::days_row(1));
        keys({"Down", "Down", "Up"});
        click_at(demotest::on_del);
        click(1);
    }

    // F1, then the wait for the n-th confirmation since the start.
    void save(int n) {
        keys({"F1"});
        ASSERT_TRUE(app_->wait_for(confirmation_, n, 20000))
            << "expected confirmation " << n << " of a save, got the output \"" << app_->output() << "\"";
    }

private:
    const xserver* x_ = nullptr;
    Program* app_ = nullptr;
    std::string confirmation_;
};

}  // namespace e2e
