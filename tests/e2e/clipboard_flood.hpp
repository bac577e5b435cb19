// Other X clients for the clipboard's tests, each on a connection of its
// own to the test's server, written against Xlib: a peer that asks and
// looks at windows, an owner of CLIPBOARD that answers a paste late, never,
// or with more than a program takes, and floods of selection requests, as
// a hostile client sends them.
//
// Each object talks on its connection from one thread only; the owner
// answers from a thread of its own, and a flood may run on any thread,
// since it opens its own connection.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

using steady = std::chrono::steady_clock;

// A connection with an unmapped window of its own.
class x_peer {
public:
    explicit x_peer(const std::string& display);
    x_peer(const x_peer&) = delete;
    x_peer& operator=(const x_peer&) = delete;
    ~x_peer();

    bool connected() const { return d_ != nullptr; }
    Display* display() const { return d_; }
    Window window() const { return w_; }
    Atom atom(const char* name) const;

    // CLIPBOARD's owner; None while nobody holds it.
    Window clipboard_owner() const;
    // The window and every window below it.
    std::vector<Window> tree(Window top) const;
    // Whether the window holds the property.
    bool has_property(Window w, Atom property) const;
    // The property of this peer's window, as bytes.
    std::string property(Atom property) const;

    // A real request for CLIPBOARD, through the server.
    void convert(Window requestor, Atom target, Atom property) const;
    // A forged one: the request as an event sent straight to `owner`.
    void forge(Window owner, Window requestor, Atom target, Atom property) const;
    // The next SelectionNotify to this peer's window within timeout_ms;
    // false when none came.
    bool next_notify(int timeout_ms, XSelectionEvent* out) const;

private:
    Display* d_ = nullptr;
    Window w_ = 0;
};

// The owner of CLIPBOARD, from its start to its end, on a thread of its
// own. Each request for UTF8_STRING gets `text` after `delay` (none at all
// for a negative delay), written in pieces of at most 4 MiB, so that an
// answer may be larger than one request can carry; anything else is refused.
class clipboard_owner {
public:
    clipboard_owner(const std::string& display, std::string text, std::chrono::milliseconds delay);
    clipboard_owner(const clipboard_owner&) = delete;
    clipboard_owner& operator=(const clipboard_owner&) = delete;
    ~clipboard_owner();

    // Whether it took the selection, waiting up to timeout_ms for that.
    bool owns(int timeout_ms) const;
    // When the first request came, waiting up to timeout_ms for it.
    bool first_request(int timeout_ms, steady::time_point* at) const;

private:
    void serve(const std::string& display);

    std::string text_;
    std::chrono::milliseconds delay_;
    std::atomic<bool> stop_{false}, owns_{false}, ended_{false}, asked_{false};
    std::atomic<steady::rep> asked_at_{0};
    std::thread thread_;
};

// What a flood sends to the owner's window.
enum class flood_kind {
    forged,     // requests for UTF8_STRING as events sent straight to the window
    real,       // real requests, through the server, the flood's own window the requestor
    vanishing,  // real requests, each from a window destroyed right after it
    unrelated,  // client messages that mean nothing to the owner, as events sent to the window
};

// Floods `owner` for `span`, at `per_second` (0: as fast as the server
// takes them); how many requests or messages it sent, once the server has
// handled every one.
long flood(const std::string& display, Window owner, flood_kind kind, std::chrono::milliseconds span,
           long per_second = 0);

// The most memory the process has held at once, in kB (VmHWM); -1 if unreadable.
long peak_rss_kb(pid_t pid);

}  // namespace e2e
