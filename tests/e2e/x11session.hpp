// What the end-to-end tests need around the real demo: child processes, an
// Xvfb server of their own with a Hungarian keyboard, xdotool input, the
// demo's standard output through a pipe, and screenshots read back as pixels.
//
// Every child gets SIGKILL when the test program dies, and the owners below
// kill and reap what they started when they go out of scope, so a failed or
// aborted test leaves no server and no demo behind.
#pragma once

#include <sys/types.h>

#include <csignal>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

struct spawn_options {
    std::string cwd;                    // empty: the test's own
    std::vector<std::string> env;       // the child's whole environment
    int stdout_fd = -1;                 // -1: /dev/null
    std::function<void()> before_exec;  // runs in the child right before exec
    int death_signal = SIGKILL;         // sent to the child when the test program dies
};

// Starts argv[0] (a path) with the options; -1 when fork failed.
pid_t spawn(const std::vector<std::string>& argv, const spawn_options& opt);

struct run_result {
    int status = -1;  // the wait status
    std::string out;  // standard output
};

// Runs argv to its end.
run_result run(const std::vector<std::string>& argv, const std::vector<std::string>& env);

// Waits for pid up to timeout_ms; true with its wait status when it ended.
bool reap(pid_t pid, int timeout_ms, int* status);

void sleep_ms(int ms);

// The demo's user and system time so far, in clock ticks; -1 if unreadable.
long cpu_ticks(pid_t pid);

std::string describe_status(int status);

// An Xvfb of its own, on a display it picks itself.
class xserver {
public:
    // depth: the screen's bits a pixel, 24 unless a test needs another;
    // options: more of Xvfb's options, such as "-extension", "MIT-SHM".
    explicit xserver(int depth = 24, std::vector<std::string> options = {})
        : depth_(depth), options_(std::move(options)) {}
    xserver(const xserver&) = delete;
    xserver& operator=(const xserver&) = delete;
    ~xserver();

    // Starts the server, waits until clients can talk to it and sets the hu layout.
    bool start(std::string* why);
    const std::string& display() const { return display_; }
    // xdotool with the given arguments on this display; its wait status and output.
    run_result xdotool(const std::vector<std::string>& args) const;
    // The same, left running; the caller reaps it.
    pid_t xdotool_async(const std::vector<std::string>& args) const;

private:
    std::vector<std::string> xdotool_env() const;

    int depth_ = 24;
    std::vector<std::string> options_;
    pid_t pid_ = -1;
    std::string display_;
};

struct image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;        // three bytes a pixel, rows top down
    std::uint32_t at(int x, int y) const;  // 0x00RRGGBB
};

// The window's contents: xwd, converted to a binary PPM by ImageMagick.
bool screenshot(const xserver& x, const std::string& window, image* out, std::string* why);

struct demo_options {
    bool as_nobody = false;         // drop to user nobody (root only)
    long file_size_limit = -1;      // RLIMIT_FSIZE in bytes, -1 for none
    std::vector<std::string> args;  // the program's arguments
};

// The real demo, started in a working directory of the test's choosing.
class demo {
public:
    demo(const xserver& x, const std::string& program, const std::string& dir, demo_options opt = {});
    demo(const demo&) = delete;
    demo& operator=(const demo&) = delete;
    ~demo();

    // Waits for the demo's window; false, with the reason, if it never came.
    bool started(std::string* why);
    pid_t pid() const { return pid_; }
    const std::string& window() const { return window_; }

    // Reads what the demo printed until `needle` has appeared `count` times;
    // false if the demo ended or timeout_ms passed first.
    bool wait_for(const std::string& needle, int count, int timeout_ms);
    const std::string& output() const { return out_; }

    // SIGTERM, then the rest of the output up to its end; the wait status.
    int terminate(int timeout_ms);
    // SIGKILL without warning; the wait status.
    int kill_now();

private:
    void drain(int timeout_ms);

    const xserver& x_;
    pid_t pid_ = -1;
    int pipe_ = -1;
    bool ended_ = false;
    std::string window_;
    std::string out_;
};

}  // namespace e2e
