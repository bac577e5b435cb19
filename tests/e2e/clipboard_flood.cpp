/*
 * Drives raw Xlib connections against an X server so a test can ask for, hold and flood the
 * CLIPBOARD selection. Each connection comes from one helper that first sets Xlib up for threads
 * and for ignoring errors. The peer's methods run on the caller's thread, while the owner runs its
 * event loop on its own thread and reports progress through atomics that the caller polls. A flood
 * opens its own peer, sends in batches against a clock, and syncs with the server before it
 * returns its count.
 */
#include "clipboard_flood.hpp"

#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>

namespace e2e {

namespace {

// The clients share Xlib among threads, and a peer's request may fail on
// a window that another program just destroyed: that is the test's
// business, not a reason for Xlib to end the test program.
int ignore_error(Display*, XErrorEvent*) { return 0; }

Display* open_display(const std::string& name) {
    static std::once_flag once;
    // XInitThreads has to run before the first connection is opened, and several threads may open
    // one at the same moment, so the set-up runs exactly once and the others wait for it.
    std::call_once(once, [] {
        XInitThreads();
        XSetErrorHandler(ignore_error);
    });
    return XOpenDisplay(name.c_str());
}

Window unmapped_window(Display* d) { return XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0); }

// Waits up to timeout_ms for the connection to have input.
void wait_for_input(Display* d, int timeout_ms) {
    XFlush(d);
    // Events that Xlib has already read sit in its own queue, where poll cannot see them; without
    // this check the call could sleep the full timeout with an event at hand.
    if (XPending(d)) return;
    pollfd p = {ConnectionNumber(d), POLLIN, 0};
    ::poll(&p, 1, timeout_ms);
}

bool wait_until(const std::atomic<bool>& flag, int timeout_ms) {
    const auto end = steady::now() + std::chrono::milliseconds(timeout_ms);
    // The flag is read before the clock, so a timeout of 0 still looks once.
    while (!flag.load()) {
        if (steady::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace

// x_peer

x_peer::x_peer(const std::string& display) : d_(open_display(display)) {
    // Without a connection the window stays 0. The other methods use the connection unchecked, so
    // callers ask connected() first.
    if (d_) w_ = unmapped_window(d_);
}

x_peer::~x_peer() {
    if (d_) XCloseDisplay(d_);
}

Atom x_peer::atom(const char* name) const { return XInternAtom(d_, name, False); }

Window x_peer::clipboard_owner() const { return XGetSelectionOwner(d_, atom("CLIPBOARD")); }

std::vector<Window> x_peer::tree(Window top) const {
    std::vector<Window> all = {top};
    // Breadth-first: children are appended to the list being walked, so the loop reaches them
    // later. It goes by index because insert may move the vector's storage. A window that cannot
    // be queried stays in the list, without children.
    for (std::size_t i = 0; i < all.size(); ++i) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(d_, all[i], &root, &parent, &children, &n)) continue;
        all.insert(all.end(), children, children + n);
        if (children) XFree(children);
    }
    return all;
}

bool x_peer::has_property(Window w, Atom property) const {
    int n = 0;
    Atom* list = XListProperties(d_, w, &n);
    // A null list means no properties or a failed query, so a window that is gone also gives
    // false.
    const bool found = list && std::find(list, list + n, property) != list + n;
    if (list) XFree(list);
    return found;
}

std::string x_peer::property(Atom property) const {
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    // The length counts 4-byte units, so 0x1FFFFFFF asks for up to 2,147,483,644 bytes in one
    // read. A missing property, or one whose items are not 8 bits wide, gives an empty string.
    if (XGetWindowProperty(d_, w_, property, 0, 0x1FFFFFFF, False, AnyPropertyType, &type, &format, &n, &after,
                           &data) == Success &&
        data && format == 8)
        out.assign(reinterpret_cast<const char*>(data), n);
    if (data) XFree(data);
    return out;
}

void x_peer::convert(Window requestor, Atom target, Atom property) const {
    XConvertSelection(d_, atom("CLIPBOARD"), target, property, requestor, CurrentTime);
    XFlush(d_);
}

void x_peer::forge(Window owner, Window requestor, Atom target, Atom property) const {
    XEvent e{};
    e.xselectionrequest.type = SelectionRequest;
    e.xselectionrequest.owner = owner;
    e.xselectionrequest.requestor = requestor;
    e.xselectionrequest.selection = atom("CLIPBOARD");
    e.xselectionrequest.target = target;
    e.xselectionrequest.property = property;
    e.xselectionrequest.time = CurrentTime;
    // The event stays in Xlib's output buffer until something flushes it, which lets a flood send
    // many at once. A later convert() on the same peer flushes it too, and the server sees the two
    // in order.
    XSendEvent(d_, owner, False, NoEventMask, &e);
}

bool x_peer::next_notify(int timeout_ms, XSelectionEvent* out) const {
    const auto end = steady::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        XEvent e;
        // Takes only a SelectionNotify for this window and leaves other events queued. It looks
        // before checking the time, so an answer already here counts even with a timeout of 0.
        if (XCheckTypedWindowEvent(d_, w_, SelectionNotify, &e)) {
            *out = e.xselection;
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - steady::now()).count();
        if (left <= 0) return false;
        wait_for_input(d_, static_cast<int>(std::min<long long>(left, 50)));
    }
}

// clipboard_owner

clipboard_owner::clipboard_owner(const std::string& display, std::string text, std::chrono::milliseconds delay)
    : text_(std::move(text)), delay_(delay) {
    thread_ = std::thread([this, display] {
        // When serve() returns early for want of a connection, ended_ lets owns() give up at once
        // instead of waiting out its timeout.
        serve(display);
        ended_ = true;
    });
}

clipboard_owner::~clipboard_owner() {
    // Must come before the join, since serve() loops until it sees the flag. Answers still waiting
    // for their time are then dropped.
    stop_ = true;
    thread_.join();
}

bool clipboard_owner::owns(int timeout_ms) const {
    const auto end = steady::now() + std::chrono::milliseconds(timeout_ms);
    while (!owns_.load() && !ended_.load() && steady::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return owns_.load();
}

bool clipboard_owner::first_request(int timeout_ms, steady::time_point* at) const {
    if (!wait_until(asked_, timeout_ms)) return false;
    *at = steady::time_point(steady::duration(asked_at_.load()));
    return true;
}

void clipboard_owner::serve(const std::string& display) {
    Display* d = open_display(display);
    if (!d) return;
    const Window w = unmapped_window(d);
    const Atom clipboard = XInternAtom(d, "CLIPBOARD", False), utf8 = XInternAtom(d, "UTF8_STRING", False);
    XSetSelectionOwner(d, clipboard, w, CurrentTime);
    // Asking the server who the owner is confirms that the claim took effect, as
    // XSetSelectionOwner itself reports nothing.
    owns_ = XGetSelectionOwner(d, clipboard) == w;

    struct due_answer {
        XSelectionRequestEvent request;
        steady::time_point at;
    };
    // Every request gets the same delay, so arrival order is also due order and only the front
    // needs checking.
    std::deque<due_answer> due;
    auto answer = [&](const XSelectionRequestEvent& r) {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = r.requestor;
        reply.xselection.selection = r.selection;
        reply.xselection.target = r.target;
        reply.xselection.time = r.time;
        // None tells the requestor it was refused; it is replaced only once the text has been
        // written.
        reply.xselection.property = None;
        if (r.target == utf8 && r.property != None) {
            constexpr std::size_t piece = 4u << 20;
            std::size_t at = 0;
            // The first piece replaces the property and later ones append: 24 MiB goes out as six
            // pieces of 4 MiB. The body runs once even for an empty text, which leaves an empty
            // property rather than none.
            do {
                const std::size_t n = std::min(piece, text_.size() - at);
                XChangeProperty(d, r.requestor, r.property, utf8, 8, at == 0 ? PropModeReplace : PropModeAppend,
                                reinterpret_cast<const unsigned char*>(text_.data() + at), static_cast<int>(n));
                at += n;
            } while (at < text_.size());
            reply.xselection.property = r.property;
        }
        // Sent after the property writes on the same connection, so the text is in place when the
        // requestor hears of it.
        XSendEvent(d, r.requestor, False, NoEventMask, &reply);
        XFlush(d);
    };

    while (!stop_) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == SelectionClear) owns_ = false;
            if (e.type != SelectionRequest || e.xany.send_event) continue;
            const steady::time_point now = steady::now();
            if (!asked_) {
                // The time is stored before the flag, so first_request(), which waits for the
                // flag, never reads an unset time.
                asked_at_ = now.time_since_epoch().count();
                asked_ = true;
            }
            if (delay_.count() >= 0) due.push_back({e.xselectionrequest, now + delay_});
        }
        while (!due.empty() && due.front().at <= steady::now()) {
            answer(due.front().request);
            due.pop_front();
        }
        // At most 20 ms, so that stop_ is noticed soon. An answer due in 300 ms still gives 20,
        // one due in 5 ms gives 5, and an overdue one gives 0.
        int timeout = 20;
        if (!due.empty())
            timeout = static_cast<int>(std::clamp<long long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(due.front().at - steady::now()).count(), 0, 20));
        wait_for_input(d, timeout);
    }
    XCloseDisplay(d);
}

// floods

long flood(const std::string& display, Window owner, flood_kind kind, std::chrono::milliseconds span, long per_second) {
    const x_peer p(display);
    if (!p.connected()) return -1;
    Display* d = p.display();
    const Atom clipboard = p.atom("CLIPBOARD"), utf8 = p.atom("UTF8_STRING"), property = p.atom("FLOOD");
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = owner;
    message.xclient.message_type = property;
    message.xclient.format = 32;
    const steady::time_point start = steady::now(), end = start + span;
    long sent = 0;
    for (;; ++sent) {
        // Pacing, the clock and incoming events are looked at once per 64 sends, to keep their
        // cost out of the rate.
        if (sent % 64 == 0) {
            if (per_second > 0) {
                XFlush(d);
                // The target is counted from the start, so a late batch is caught up later. At
                // 200,000 a second, batch 1 (sent = 64) waits until 320 microseconds after the
                // start.
                std::this_thread::sleep_until(start + std::chrono::microseconds(sent * 1000000 / per_second));
            }
            if (steady::now() >= end) break;
            // The owner's answers to real requests come back to the flood's window.
            while (XPending(d)) {
                XEvent e;
                XNextEvent(d, &e);
            }
        }
        switch (kind) {
            case flood_kind::forged:
                p.forge(owner, p.window(), utf8, property);
                break;
            case flood_kind::real:
                XConvertSelection(d, clipboard, utf8, property, p.window(), CurrentTime);
                break;
            case flood_kind::vanishing: {
                const Window w = unmapped_window(d);
                XConvertSelection(d, clipboard, utf8, property, w, CurrentTime);
                // The server takes these in order, so the owner is sent the request first and
                // finds its requestor gone when it answers.
                XDestroyWindow(d, w);
                break;
            }
            case flood_kind::unrelated:
                XSendEvent(d, owner, False, NoEventMask, &message);
                break;
        }
    }
    // Every request has reached the server, and so its event the owner's queue.
    XSync(d, False);
    return sent;
}

long peak_rss_kb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        // From "VmHWM:    5120 kB" this yields 5120. The value is a peak, so the difference of two
        // readings shows only growth beyond the earlier peak.
        if (line.compare(0, 6, "VmHWM:") != 0) continue;
        std::istringstream fields(line.substr(6));
        long kb = -1;
        fields >> kb;
        return kb;
    }
    return -1;
}

}  // namespace e2e
