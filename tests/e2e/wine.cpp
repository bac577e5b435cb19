#include "wine.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace e2e {

namespace {

// Xlib's default handler ends the process on the first error; asking about
// a device that does not exist must only fail that question.
int ignore_error(Display*, XErrorEvent*) { return 0; }

std::vector<std::string> plain_env(const xserver& x) { return {"DISPLAY=" + x.display(), "PATH=/usr/bin:/bin"}; }

// Runs a child with its output going nowhere and waits up to timeout_ms for
// its end (wineserver and wineboot hand their work to daemons and return);
// true when it ended with status 0.
bool run_quietly(const std::vector<std::string>& argv, const std::vector<std::string>& env, int timeout_ms,
                 std::string* why) {
    spawn_options opt;
    opt.env = env;
    const pid_t pid = spawn(argv, opt);
    int status = -1;
    if (pid < 0 || !reap(pid, timeout_ms, &status)) {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            reap(pid, 5000, &status);
        }
        if (why) *why = argv[0] + " " + argv[1] + " did not end within " + std::to_string(timeout_ms / 1000) + " s";
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        if (why) *why = argv[0] + " " + argv[1] + ": " + describe_status(status);
        return false;
    }
    return true;
}

// 'Z' once the process has ended and waits to be reaped.
char process_state(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

}  // namespace

// wine_prefix

// The environment of every Wine command: no Mono or Gecko installer at the
// first start (each would open a dialog and wait), no menu entries for the
// programs, no debugger's window for a crash, and a home of its own. Wine
// reads the characters of X's keys through the locale: in the C locale it
// misreads the Hungarian keys (ő comes as '[', the US layout's character
// of that key), so it runs in UTF-8, as on a user's desktop.
std::vector<std::string> wine_prefix::env() const {
    std::vector<std::string> e = plain_env(x_);
    e.insert(e.end(), {"HOME=" + home_, "LANG=C.UTF-8", "WINEPREFIX=" + home_ + "/wine", "WINEDEBUG=-all",
                       "WINEPATH=" + dlls_, "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe,winedbg.exe=d"});
    return e;
}

// wineserver first, with no output, then wineboot, which makes the prefix
// and starts the desktop and the services under it. The server stays for a
// minute after its last program (a test program that dies leaves nothing
// behind for long), and the tests start one well within that.
bool wine_prefix::start(std::string* why) {
    std::string dir = (std::filesystem::temp_directory_path() / "velorinth-wine-XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr) {
        if (why) *why = "mkdtemp " + dir + " failed";
        return false;
    }
    home_ = dir;
    std::error_code ec;
    std::filesystem::create_directory(home_ + "/wine", ec);
    if (!run_quietly({server_, "-p60"}, env(), 30000, why)) return false;
    server_started_ = true;
    return run_quietly({loader_, "wineboot", "-i"}, env(), 120000, why);
}

wine_prefix::~wine_prefix() {
    if (server_started_) {
        std::string ignored;
        run_quietly({server_, "-k"}, env(), 30000, &ignored);
        // -k returns once the server has been told; it is gone when -w returns.
        run_quietly({server_, "-w"}, env(), 30000, &ignored);
    }
    if (!home_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }
}

std::vector<std::string> wine_prefix::command(const std::string& exe, const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {"/usr/bin/env"};
    const std::vector<std::string> e = env();
    argv.insert(argv.end(), e.begin() + plain_env(x_).size(), e.end());
    argv.push_back(loader_);
    argv.push_back(exe);
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

// Keys, layout and windows

bool hungarian_on_xtest(const xserver& x, std::string* why) {
    Display* d = XOpenDisplay(x.display().c_str());
    if (!d) {
        if (why) *why = "XOpenDisplay(" + x.display() + ") failed";
        return false;
    }
    int (*old)(Display*, XErrorEvent*) = XSetErrorHandler(ignore_error);
    int opcode, event, error, major = XkbMajorVersion, minor = XkbMinorVersion;
    int id = -1;
    if (XkbQueryExtension(d, &opcode, &event, &error, &major, &minor)) {
        // Device ids are below 128; the XTEST keyboard is named after the core one.
        for (int i = 0; i < 128 && id < 0; ++i) {
            XkbDeviceInfoPtr info = XkbGetDeviceInfo(d, 0, static_cast<unsigned>(i), XkbDfltXIClass, XkbDfltXIId);
            XSync(d, False);
            if (!info) continue;
            if (info->name && std::string(info->name).find("XTEST keyboard") != std::string::npos) id = i;
            XkbFreeDeviceInfo(info, XkbXI_AllDeviceFeaturesMask, True);
        }
    }
    XSetErrorHandler(old);
    XCloseDisplay(d);
    if (id < 0) {
        if (why) *why = "the server has no XTEST keyboard";
        return false;
    }
    const run_result r = run({"/usr/bin/setxkbmap", "-display", x.display(), "-device", std::to_string(id), "hu"},
                             {"PATH=/usr/bin:/bin"});
    if (r.status != 0) {
        if (why) *why = "setxkbmap -device " + std::to_string(id) + " hu: " + describe_status(r.status);
        return false;
    }
    return true;
}

bool focus_window(const xserver& x, const std::string& window, std::string* why) {
    // --sync waits until the server reports the focus there: at most 10 s.
    const run_result r = run({"/usr/bin/timeout", "10", "/usr/bin/xdotool", "windowfocus", "--sync", window},
                             {"DISPLAY=" + x.display(), "PATH=/usr/bin:/bin"});
    if (r.status != 0) {
        if (why) *why = "xdotool windowfocus --sync " + window + ": " + describe_status(r.status);
        return false;
    }
    return true;
}

bool close_window(const xserver& x, const std::string& window, std::string* why) {
    Display* d = XOpenDisplay(x.display().c_str());
    if (!d) {
        if (why) *why = "XOpenDisplay(" + x.display() + ") failed";
        return false;
    }
    const Window w = static_cast<Window>(std::strtoul(window.c_str(), nullptr, 0));
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(d, w, False, NoEventMask, &e);
    XSync(d, False);
    XCloseDisplay(d);
    if (!sent) {
        if (why) *why = "XSendEvent of WM_DELETE_WINDOW to " + window + " failed";
        return false;
    }
    return true;
}

// wine_program

wine_program::wine_program(const xserver& x, const wine_prefix& prefix, const std::string& exe, const std::string& dir,
                           const std::vector<std::string>& args)
    : x_(x) {
    const std::vector<std::string> argv = prefix.command(exe, args);
    // demo runs argv[0] with the rest as its arguments, in dir, with its output through a pipe.
    demo_options opt;
    opt.args.assign(argv.begin() + 1, argv.end());
    process_ = std::make_unique<demo>(x, argv[0], dir, opt);
}

// Wine's windows of a process carry its pid too (the input method's, 1 x 1
// and never shown): the program's is the one shown at its size.
bool wine_program::started(int width, int height, std::string* why) {
    if (process_->pid() < 0) {
        if (why) *why = "could not start Wine";
        return false;
    }
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        if (process_state(process_->pid()) == 'Z') {
            const int status = process_->terminate(1000);
            if (why)
                *why = "the program ended before its window showed: " + describe_status(status) + ", output \"" +
                       process_->output() + "\"";
            return false;
        }
        const run_result r = x_.xdotool({"search", "--onlyvisible", "--pid", std::to_string(process_->pid())});
        std::size_t at = 0;
        while (r.status == 0 && at < r.out.size()) {
            const std::size_t eol = r.out.find('\n', at);
            const std::string id = r.out.substr(at, eol - at);
            at = eol == std::string::npos ? r.out.size() : eol + 1;
            if (id.empty()) continue;
            const run_result g = x_.xdotool({"getwindowgeometry", id});
            if (g.status == 0 && g.out.find("Geometry: " + size + "\n") != std::string::npos) {
                window_ = id;
                return focus_window(x_, window_, why);
            }
        }
        sleep_ms(50);
    }
    if (why) *why = "no shown " + size + " window of the program within 60 s";
    return false;
}

int wine_program::ended(int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (process_state(process_->pid()) != 'Z') {
        if (std::chrono::steady_clock::now() >= end) {
            process_->kill_now();
            return -1;
        }
        sleep_ms(20);
    }
    // A SIGTERM does nothing to a process that has ended: this reaps it and reads the rest of its output.
    return process_->terminate(5000);
}

}  // namespace e2e
