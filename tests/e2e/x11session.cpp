/*
 * Runs child processes and collects what they leave: exit status, standard output, and a window's
 * pixels. Each child goes through spawn, which forks and execs with an exact environment and one
 * choice of stdout; run adds a pipe and waits for the end. A server must have been started before
 * its display is of use to xdotool, screenshots or a demo. The demo's output gathers in one string
 * through a non-blocking pipe, and a flag records that its process has been reaped, so that no
 * signal goes to that pid afterwards.
 */
#include "x11session.hpp"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace e2e {

namespace {

// The pointers borrow from v, which must outlive the result; the closing null is how execve finds
// the end.
std::vector<char*> c_strings(const std::vector<std::string>& v) {
    std::vector<char*> out;
    for (const std::string& s : v) out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

// Reads until end of file or an error. End of file comes only once every copy of the write end is
// closed, so the caller closes its own first.
std::string read_all(int fd) {
    std::string out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

}  // namespace

// Linux ties the parent-death signal to the thread that forks, so call this from a thread that
// lives as long as the child should.
pid_t spawn(const std::vector<std::string>& argv, const spawn_options& opt) {
    std::vector<char*> args = c_strings(argv);
    std::vector<char*> env = c_strings(opt.env);
    // Empties the stdio buffers first; otherwise the child would get a copy of pending output that
    // before_exec could print again.
    std::fflush(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;

    // A test program that dies takes its children with it.
    ::prctl(PR_SET_PDEATHSIG, opt.death_signal);
    // If the parent died before prctl took effect, the death signal would never come; a changed
    // parent pid shows that case.
    if (::getppid() != parent) ::_exit(127);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(opt.stdout_fd >= 0 ? opt.stdout_fd : null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    // The directory changes before exec, so a relative program path is looked up from cwd. The
    // exit status tells the failures apart: 126 for chdir, 127 for exec or a lost parent.
    if (!opt.cwd.empty() && ::chdir(opt.cwd.c_str()) != 0) ::_exit(126);
    if (opt.before_exec) opt.before_exec();
    ::execve(args[0], args.data(), env.data());
    ::_exit(127);
}

// A status still at -1 means that the pipe or the fork failed and nothing ran.
run_result run(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    run_result r;
    int fds[2];
    // Close-on-exec keeps the write end out of children that other threads spawn meanwhile, which
    // would hold off end of file here. The dup2 copy in our own child does not carry the flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) return r;
    spawn_options opt;
    opt.env = env;
    opt.stdout_fd = fds[1];
    const pid_t pid = spawn(argv, opt);
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return r;
    }
    // Reads before waiting: a child with more output than the pipe holds would block in write and
    // never end.
    r.out = read_all(fds[0]);
    ::close(fds[0]);
    while (::waitpid(pid, &r.status, 0) < 0 && errno == EINTR) {
    }
    return r;
}

// Polls every 10 ms and looks before checking the clock, so a timeout of 0 still tests once. False
// also covers a pid that cannot be waited for, such as one already reaped.
bool reap(pid_t pid, int timeout_ms, int* status) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const pid_t r = ::waitpid(pid, status, WNOHANG);
        if (r == pid) return true;
        if (r < 0 && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() >= end) return false;
        sleep_ms(10);
    }
}

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

long cpu_ticks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold spaces and parentheses; the fields after it do not.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    // Skips the parenthesis and the space, so the stream begins at field 3. The loop below drops
    // the eleven fields 3 to 13, which leaves utime next.
    std::istringstream fields(stat.substr(close + 2));
    std::string f;
    // state is field 3; utime and stime are fields 14 and 15
    for (int i = 3; i < 14; ++i) fields >> f;
    long utime = -1, stime = -1;
    fields >> utime >> stime;
    return fields ? utime + stime : -1;
}

// On Linux a raw status of 32512 (127 * 256) gives "exit status 127", 9 gives "killed by signal
// 9", and run's -1 falls through to "wait status -1".
std::string describe_status(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

// xserver

xserver::~xserver() {
    // The guard matters: kill with pid -1 would signal every process this user may signal.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status;
        if (!reap(pid_, 5000, &status)) {
            ::kill(pid_, SIGKILL);
            reap(pid_, 5000, &status);
        }
    }
}

namespace {

// What the server writes on the descriptor of -displayfd once it listens:
// its display number and a newline. Empty if it ended or took too long.
std::string display_number(int fd, int timeout_ms) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // The number may arrive in pieces: "1" could be the start of "12", so only the newline
    // completes it.
    while (got.find('\n') == std::string::npos) {
        // The time left is worked out anew each round, so interrupted calls and partial reads do
        // not stretch the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return "";
        pollfd p = {fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return "";
        char buf[32];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // End of file: the server has gone without finishing its line, so there is no point in
        // waiting out the time.
        if (n <= 0) return "";
        got.append(buf, static_cast<std::size_t>(n));
    }
    got.erase(got.find('\n'));
    for (const char c : got)
        if (!std::isdigit(static_cast<unsigned char>(c))) return "";
    return got;
}

}  // namespace

// The server picks a free display itself (-displayfd), so servers started
// at the same moment, by this program or any other, never share one.
bool xserver::start(std::string* why) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        if (why) *why = "pipe2 failed";
        return false;
    }
    spawn_options opt;
    opt.env = {"PATH=/usr/bin:/bin"};
    // Descriptor 1 in the child is this pipe, which is why -displayfd below names 1.
    opt.stdout_fd = fds[1];
    // SIGTERM lets the server remove its socket and lock file.
    opt.death_signal = SIGTERM;
    // -noreset: the server would reset when its last client leaves, and
    // with it the keyboard back to the US layout that setxkbmap replaced.
    std::vector<std::string> argv = {
        "/usr/bin/Xvfb", "-displayfd", "1",   "-screen", "0", "1024x768x" + std::to_string(depth_),
        "-nolisten",     "tcp",        "-ac", "-noreset"};
    argv.insert(argv.end(), options_.begin(), options_.end());
    pid_ = spawn(argv, opt);
    ::close(fds[1]);
    // Our write end is closed by now, so a server that dies at once gives end of file instead of a
    // 10 s wait. After a failure pid_ stays set and the destructor still stops the server.
    const std::string number = pid_ < 0 ? "" : display_number(fds[0], 10000);
    ::close(fds[0]);
    if (number.empty()) {
        if (why) *why = pid_ < 0 ? "Xvfb could not be started" : "Xvfb named no display within 10 s";
        return false;
    }
    display_ = ":" + number;
    const run_result kb = run({"/usr/bin/setxkbmap", "-display", display_, "hu"}, {"PATH=/usr/bin:/bin"});
    if (kb.status != 0) {
        if (why) *why = "setxkbmap -display " + display_ + " hu: " + describe_status(kb.status);
        return false;
    }
    return true;
}

// xdotool reads the text it types in the locale's encoding: UTF-8, so
// that it can type letters such as ő.
std::vector<std::string> xserver::xdotool_env() const {
    return {"DISPLAY=" + display_, "PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};
}

run_result xserver::xdotool(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {"/usr/bin/xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, xdotool_env());
}

// Standard output goes to /dev/null here, as stdout_fd keeps its default; the result is -1 if the
// fork failed.
pid_t xserver::xdotool_async(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {"/usr/bin/xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    spawn_options opt;
    opt.env = xdotool_env();
    return spawn(argv, opt);
}

// image

std::uint32_t image::at(int x, int y) const {
    // Outside the image the result has its top byte set, which no real pixel has, so it equals no
    // colour.
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFF;
    // In an image 100 wide, pixel (2, 1) starts at byte 3 * (1 * 100 + 2) = 306.
    const unsigned char* p = &rgb[3 * (static_cast<std::size_t>(y) * width + x)];
    return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}

bool screenshot(const xserver& x, const std::string& window, image* out, std::string* why) {
    // Display and window reach the shell as $1 and $2, so it does not parse them as script; the
    // "sh" before them fills $0. The status is that of convert, the last command in the pipe.
    const run_result r = run(
        {"/bin/sh", "-c", "xwd -silent -display \"$1\" -id \"$2\" | convert xwd:- ppm:-", "sh", x.display(), window},
        {"PATH=/usr/bin:/bin"});
    // P6, then width, height and maximum, each after blanks or # comments,
    // then one blank and the pixels.
    std::size_t pos = 0;
    const std::string& s = r.out;
    // Moves pos past blanks, comments and one decimal number; false if no digit is there.
    auto number = [&](int* v) {
        for (;;) {
            while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos]))) ++pos;
            if (pos < s.size() && s[pos] == '#') {
                while (pos < s.size() && s[pos] != '\n') ++pos;
                continue;
            }
            break;
        }
        const std::size_t start = pos;
        while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) ++pos;
        if (pos == start) return false;
        *v = std::stoi(s.substr(start, pos - start));
        return true;
    };
    int maxval = 0;
    // For "P6", newline, "640 480", newline, "255", newline, pos ends at 14, just behind the 255.
    // A maximum of 255 means one byte a sample, as image::at expects.
    if (s.compare(0, 2, "P6") != 0 || !(pos = 2, number(&out->width)) || !number(&out->height) || !number(&maxval) ||
        maxval != 255) {
        if (why)
            *why = "xwd | convert gave no 8-bit PPM (" + describe_status(r.status) + ", " + std::to_string(s.size()) +
                   " bytes)";
        return false;
    }
    // Exactly one blank is skipped, since the first pixel byte may itself have the value of a
    // blank.
    ++pos;
    const std::size_t size = 3 * static_cast<std::size_t>(out->width) * out->height;
    if (s.size() - pos < size) {
        if (why) *why = "the PPM ends early";
        return false;
    }
    out->rgb.assign(s.begin() + pos, s.begin() + pos + size);
    return true;
}

// demo

demo::demo(const xserver& x, const std::string& program, const std::string& dir, demo_options opt) : x_(x) {
    // If this fails, pid_ stays -1 and started reports it.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    spawn_options so;
    so.cwd = dir;
    // No locale and nothing else: the demo reads no variable, and X needs only its display.
    so.env = {"DISPLAY=" + x.display(), "PATH=/usr/bin:/bin"};
    so.stdout_fd = fds[1];
    const long limit = opt.file_size_limit;
    // Runs in the child, so the limit binds the demo and not the test; it survives exec. A limit
    // of 0 is a real limit, only negative values mean none.
    so.before_exec = [limit] {
        if (limit >= 0) {
            const rlimit r{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
            if (::setrlimit(RLIMIT_FSIZE, &r) != 0) ::_exit(125);
        }
    };
    std::vector<std::string> argv;
    // setpriv replaces itself with the program, so pid_ is the demo's own. Linux clears the
    // parent-death signal when the user changes, hence --pdeathsig to set it again.
    if (opt.as_nobody)
        argv = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--pdeathsig=KILL", "--"};
    argv.push_back(program);
    argv.insert(argv.end(), opt.args.begin(), opt.args.end());
    pid_ = spawn(argv, so);
    ::close(fds[1]);
    // Non-blocking, so that drain can read until the pipe is empty and return instead of hanging
    // there.
    pipe_ = fds[0];
    ::fcntl(pipe_, F_SETFL, ::fcntl(pipe_, F_GETFL) | O_NONBLOCK);
}

demo::~demo() {
    if (pid_ > 0 && !ended_) kill_now();
    if (pipe_ >= 0) ::close(pipe_);
}

bool demo::started(std::string* why) {
    if (pid_ < 0) {
        if (why) *why = "could not start the demo";
        return false;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        int status;
        // This call reaps the demo if it has ended, so ended_ must be set to keep the destructor
        // from signalling a pid that may be in use again.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            ended_ = true;
            drain(0);
            if (why) *why = "the demo ended before its window showed: " + describe_status(status);
            return false;
        }
        const run_result r = x_.xdotool({"search", "--pid", std::to_string(pid_)});
        if (r.status == 0 && !r.out.empty()) {
            // xdotool prints one window id a line; the first is kept.
            window_ = r.out.substr(0, r.out.find('\n'));
            return true;
        }
        sleep_ms(50);
    }
    if (why) *why = "no window of the demo within 20 s";
    return false;
}

// Waits up to timeout_ms for something to read, then takes whatever is there without waiting
// further.
void demo::drain(int timeout_ms) {
    if (pipe_ < 0) return;
    pollfd p{pipe_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(pipe_, buf, sizeof buf);
        if (n > 0) {
            out_.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // End of file: pipe_ becomes -1, which tells wait_for and the loops after a kill that no
        // more output will come.
        if (n == 0) {
            ::close(pipe_);
            pipe_ = -1;
        }
        return;
    }
}

bool demo::wait_for(const std::string& needle, int count, int timeout_ms) {
    auto found = [&] {
        int n = 0;
        // Counts over the whole output since the start, not since the last call, and without
        // overlap: "aa" is in "aaa" once. The needle must not be empty, as the search steps on by
        // its length.
        for (std::size_t at = out_.find(needle); at != std::string::npos; at = out_.find(needle, at + needle.size()))
            ++n;
        return n >= count;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!found()) {
        // Reached only after the search failed, so text that came in together with the end of the
        // output still counts.
        if (pipe_ < 0 || std::chrono::steady_clock::now() >= end) return false;
        drain(50);
    }
    return true;
}

// Returns -1 if the demo never started or was already reaped. One that outlasts the timeout is
// killed, and its status then comes from kill_now.
int demo::terminate(int timeout_ms) {
    int status = -1;
    if (pid_ < 0 || ended_) return status;
    ::kill(pid_, SIGTERM);
    if (!reap(pid_, timeout_ms, &status)) return kill_now();
    ended_ = true;
    // Collects output until end of file, waiting at most ten times one second in case another
    // process still holds the write end.
    for (int i = 0; i < 10 && pipe_ >= 0; ++i) drain(1000);
    return status;
}

int demo::kill_now() {
    int status = -1;
    if (pid_ < 0 || ended_) return status;
    ::kill(pid_, SIGKILL);
    // Needs no deadline, because SIGKILL cannot be caught or ignored; only an interrupted wait is
    // repeated.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    ended_ = true;
    for (int i = 0; i < 10 && pipe_ >= 0; ++i) drain(1000);
    return status;
}

}  // namespace e2e
