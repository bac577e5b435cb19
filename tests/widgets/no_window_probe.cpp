// A program that runs a form with no window, as one does that leaves
// gout.open's false unchecked: Form::run and the documented loop must end at
// once. It prints what it saw, line by line, and ends with status 0; a wait
// that never returns ends it with status 3 instead.
//   no_window_probe ignore-open   opens the window, whatever that gives
//   no_window_probe never-open    never asks for a window
//   no_window_probe queued        never opens one, and queues four key events first
//   no_window_probe timer         never opens one, and runs the timer: the run waits for a tick
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "form.hpp"
#include "graphics.hpp"
#include "testing.hpp"
#include "widget.hpp"

using namespace genv;

namespace {

// Counts what it is handed; stops the form at the first timer event.
class Counter : public Widget {
public:
    explicit Counter(Form& f) : Widget(0, 0, 10, 10), form(f) {}
    void draw() const override {}
    void handle(event ev) override {
        ++events;
        if (ev.type == ev_timer) {
            ++ticks;
            form.stop();
        }
    }
    Form& form;
    int events = 0, ticks = 0;
};

// Ends the program with status 3 when it is still running after 20 s.
void startWatchdog() {
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(20));
        std::fprintf(stderr, "no_window_probe: still running after 20 s\n");
        std::_Exit(3);
    }).detach();
}

long long msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    std::setvbuf(stdout, nullptr, _IONBF, 0);  // what was printed shows when the watchdog ends the program
    startWatchdog();
    if (mode == "ignore-open") std::printf("open: %s\n", gout.open(400, 300, false) ? "true" : "false");
    if (mode == "queued" && !genv::testing::type("ok")) return 2;
    const auto timerStart = std::chrono::steady_clock::now();
    if (mode == "timer") gin.timer(30);

    Form form;
    Counter counter(form);
    form.add(counter);
    form.setFocus(counter);
    auto start = std::chrono::steady_clock::now();
    form.run();
    const long long ranFor = msSince(start);
    std::printf("run returned after %d events, %d ticks\n", counter.events, counter.ticks);
    if (mode == "timer") {
        gin.timer(0);
        // the first tick is due 30 ms after the start, never earlier; the clock counts whole milliseconds
        if (const long long waited = msSince(timerStart); waited < 29)
            std::printf("run returned before the first tick was due: %lld ms\n", waited);
        form.run();  // the tick that may have come since, then the end
    } else if (ranFor > 2000) {
        std::printf("run took %lld ms\n", ranFor);
    }

    start = std::chrono::steady_clock::now();
    event ev;
    int more = 0;
    while (gin >> ev) ++more;
    std::printf("loop ended after %d events%s\n", more, msSince(start) > 2000 ? ", slowly" : "");
    std::printf("gin: %s\n", gin ? "true" : "false");
    return 0;
}
