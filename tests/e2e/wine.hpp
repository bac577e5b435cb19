// Windows programs under Wine in an end-to-end test's X server: a Wine
// prefix of the test program's own, the Hungarian layout on the keyboard
// that xdotool types through, and a program's window found among Wine's own.
//
// Wine starts daemons of its own (wineserver, the desktop's explorer, the
// services), which keep whatever output they inherit open for as long as
// they run. The prefix starts them first, with no output, so a program's
// standard output ends when the program does.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "x11session.hpp"

namespace e2e {

// A Wine prefix in a temporary directory, made once with wineboot and its
// wineserver kept running, so that every program in it starts warm. When
// it goes, everything Wine runs in it is ended and the directory removed.
class wine_prefix {
public:
    // loader: wine64 (or wine); server: the wineserver of the same Wine;
    // dlls: the directory of the DLLs that the programs need besides Wine's.
    wine_prefix(const xserver& x, std::string loader, std::string server, std::string dlls)
        : x_(x), loader_(std::move(loader)), server_(std::move(server)), dlls_(std::move(dlls)) {}
    wine_prefix(const wine_prefix&) = delete;
    wine_prefix& operator=(const wine_prefix&) = delete;
    ~wine_prefix();

    bool start(std::string* why);
    // The command line that runs the Windows program with its arguments in
    // this prefix, for a process whose environment holds only DISPLAY and PATH.
    std::vector<std::string> command(const std::string& exe, const std::vector<std::string>& args) const;

private:
    std::vector<std::string> env() const;

    const xserver& x_;
    std::string loader_, server_, dlls_;
    std::string home_;  // the prefix is home_/wine
    bool server_started_ = false;
};

// The X server keeps a layout for each keyboard device, and gives the core
// keyboard the layout of the device a key last came from. setxkbmap sets
// the core keyboard's, which not every server passes on to the XTEST
// keyboard, from which xdotool's keys come; left with the US layout there,
// xdotool's AltGr+U reaches Wine as a plain u and the € is lost. This sets
// hu on the XTEST keyboard as well.
bool hungarian_on_xtest(const xserver& x, std::string* why);

// Gives the window X's input focus. With no window manager nobody else
// does: once another program's window has gone, the focus is on none, and
// a Wine window gets no keys until it is given the focus.
bool focus_window(const xserver& x, const std::string& window, std::string* why);

// Asks the window to close as a window manager's close button does
// (WM_DELETE_WINDOW): Wine turns it into the Windows close command.
bool close_window(const xserver& x, const std::string& window, std::string* why);

// A Windows program under Wine, with its standard output through a pipe,
// started in a working directory of the test's choosing.
class wine_program {
public:
    wine_program(const xserver& x, const wine_prefix& prefix, const std::string& exe, const std::string& dir,
                 const std::vector<std::string>& args = {});

    // Waits for the program's shown window of the given size, then gives it
    // the focus; false, with the reason, if it never came.
    bool started(int width, int height, std::string* why);
    const std::string& window() const { return window_; }
    pid_t pid() const { return process_->pid(); }

    bool wait_for(const std::string& needle, int count, int timeout_ms) {
        return process_->wait_for(needle, count, timeout_ms);
    }
    const std::string& output() const { return process_->output(); }
    // The wait status once the program has ended by itself, within timeout_ms;
    // -1 (after killing it) when it did not.
    int ended(int timeout_ms);

private:
    const xserver& x_;
    std::unique_ptr<demo> process_;
    std::string window_;
};

}  // namespace e2e
