// The clipboard: X's CLIPBOARD selection on SDL's own X connection, or a
// store of the program's own where there is no X display.
//
// The selection belongs to a window of our own, unmapped and input-only:
// SDL never hears of it, so neither SDL nor its window manager answers for
// it, and it outlives nothing but the connection. Requests for the text
// reach us in two ways. SDL reads every event of the connection in its pump
// and, with SDL_SYSWMEVENT enabled, hands each one it does not handle to
// the wait's event filter, which passes it here (clipboard_message). While
// this file waits for another owner's answer itself, it takes the events
// of its window straight out of Xlib's queue; everything else stays there
// for SDL, and the wait pumps before it sleeps whenever that queue holds
// events (wait.cpp).
#include "platform.hpp"
#include "x11.hpp"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "graphics.hpp"
#include "platform.hpp"
#include "x11.hpp"

namespace genv {

namespace {

// How long clipboard() waits for another program's answers, in all.
constexpr std::chrono::milliseconds answer_wait{1000};

struct x_clipboard {
    Display* display = nullptr;
    Window window = 0;  // ours, the owner of the selection while `owner`
    Atom clipboard = 0, utf8 = 0, targets = 0, incr = 0, incoming = 0;
    bool owner = false;
};
x_clipboard x;

// The text this program put on the clipboard, in the toolkit's bytes.
std::string held;

// ---- X errors ---------------------------------------------------------------
//
// A requestor may be gone by the time we answer, and Xlib's default handler
// ends the program on the error that follows. Requests that may fail run
// under a handler of our own, between two syncs, so that the errors it sees
// are theirs alone and the handler that was there gets every other one.
bool error_seen = false;
int note_error(Display*, XErrorEvent*) {
    error_seen = true;
    return 0;
}

template <typename Requests>
bool without_errors(Display* d, Requests requests) {
    XSync(d, False);
    error_seen = false;
    const XErrorHandler before = XSetErrorHandler(note_error);
    requests();
    XSync(d, False);
    XSetErrorHandler(before);
    return !error_seen;
}

// ---- The window -------------------------------------------------------------

// A window of ours that SDL's connection still has. After SDL restarts, a
// new connection may sit at the old address, so the window is asked for.
bool ours_still(Display* d) {
    if (d != x.display || !x.window) return false;
    XWindowAttributes a;
    Status got = 0;
    const bool clean = without_errors(d, [&] { got = XGetWindowAttributes(d, x.window, &a); });
    return clean && got && a.c_class == InputOnly && a.width == 1 && a.height == 1;
}

// SDL's display with our window on it; null where SDL has no X display
// (another video driver, the dummy one among them).
Display* ready() {
    Display* d = nullptr;
    if (!detail::sdl_x11_window(&d, nullptr) || !d) {
        x = x_clipboard{};
        return nullptr;
    }
    if (ours_still(d)) return d;
    x = x_clipboard{};
    XSetWindowAttributes none{};
    x.window = XCreateWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &none);
    if (!x.window) return nullptr;
    x.display = d;
    x.clipboard = XInternAtom(d, "CLIPBOARD", False);
    x.utf8 = XInternAtom(d, "UTF8_STRING", False);
    x.targets = XInternAtom(d, "TARGETS", False);
    x.incr = XInternAtom(d, "INCR", False);
    x.incoming = XInternAtom(d, "GENV_CLIPBOARD", False);
    return d;
}

// ---- Text both ways -----------------------------------------------------------
//
// Other programs give and take UTF8_STRING (UTF-8) or STRING (ISO 8859-1).

std::string latin1_of_utf8(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int len = 1;
        unsigned long cp = c;
        if (c >= 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else if (c >= 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xC0) {
            len = 2;
            cp = c & 0x1F;
        }
        for (int k = 1; k < len && i + static_cast<std::size_t>(k) < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
        out.push_back(cp <= 0xFF ? static_cast<char>(cp) : '?');
        i += static_cast<std::size_t>(len);
    }
    return out;
}

std::string utf8_of_latin1(const std::string& s) {
    std::string out;
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out.push_back(ch);
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// The most a single property change may carry, in bytes, with room for the request itself.
std::size_t most_bytes(Display* d) {
    const long units = std::max(XExtendedMaxRequestSize(d), XMaxRequestSize(d));
    return static_cast<std::size_t>(units) * 4 - 1024;
}

// ---- Giving -----------------------------------------------------------------------
//
// TARGETS lists what we give; UTF8_STRING and STRING give the text. Any
// other target, a text too large for one request, or a request while we
// no longer own the selection is refused, with the property None.
void answer(Display* d, const XSelectionRequestEvent& r) {
    if (r.owner != x.window) return;  // a request to SDL's own windows is SDL's to answer
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = d;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = r.selection;
    reply.xselection.target = r.target;
    reply.xselection.time = r.time;
    reply.xselection.property = None;
    // A requestor of the oldest kind names no property: the target is its name then.
    const Atom property = r.property != None ? r.property : r.target;
    without_errors(d, [&] {
        if (r.selection == x.clipboard && x.owner) {
            if (r.target == x.targets) {
                const Atom list[] = {x.targets, x.utf8, XA_STRING};
                XChangeProperty(d, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(list), 3);
                reply.xselection.property = property;
            } else if (r.target == x.utf8 || r.target == XA_STRING) {
                const std::string data = r.target == x.utf8 ? to_utf8(held) : latin1_of_utf8(to_utf8(held));
                if (data.size() <= most_bytes(d)) {
                    XChangeProperty(d, r.requestor, property, r.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
                    reply.xselection.property = property;
                }
            }
        }
        XSendEvent(d, r.requestor, False, NoEventMask, &reply);
    });
}

void note_event(Display* d, const XEvent& e) {
    if (e.type == SelectionRequest) answer(d, e.xselectionrequest);
    if (e.type == SelectionClear && e.xselectionclear.window == x.window && e.xselectionclear.selection == x.clipboard)
        x.owner = false;
}

// ---- Taking ---------------------------------------------------------------------

using clock = std::chrono::steady_clock;

// Waits for the owner's answer to our request, answering requests to us
// meanwhile; false when the deadline passed first.
bool await_answer(Display* d, clock::time_point deadline, XSelectionEvent* out) {
    for (;;) {
        XEvent e;
        while (XCheckTypedWindowEvent(d, x.window, SelectionRequest, &e)) note_event(d, e);
        while (XCheckTypedWindowEvent(d, x.window, SelectionNotify, &e))
            if (e.xselection.selection == x.clipboard) {
                *out = e.xselection;
                return true;
            }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) return false;
        pollfd p = {ConnectionNumber(d), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 100)));
    }
}

// Asks the owner for the clipboard as `target`; the bytes it gave and
// their type, or false for a refusal, no answer in time, or a transfer in
// pieces (INCR), which is not read.
bool fetch(Display* d, Atom target, clock::time_point deadline, std::string* bytes, Atom* type) {
    XDeleteProperty(d, x.window, x.incoming);
    XConvertSelection(d, x.clipboard, target, x.incoming, x.window, CurrentTime);
    XFlush(d);
    XSelectionEvent got;
    if (!await_answer(d, deadline, &got) || got.property == None) return false;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, x.window, x.incoming, 0, 0x1FFFFFFF, True, AnyPropertyType, type, &format, &n, &after,
                           &data) != Success)
        return false;
    const bool whole = *type != x.incr && format == 8 && data;
    if (whole) bytes->assign(reinterpret_cast<const char*>(data), n);
    if (data) XFree(data);
    if (!whole) XDeleteProperty(d, x.window, x.incoming);
    return whole;
}

}  // namespace

void detail::clipboard_message(const SDL_SysWMmsg& msg) {
    if (msg.subsystem != SDL_SYSWM_X11 || !x.display || msg.event.xevent.xany.display != x.display) return;
    note_event(x.display, msg.event.xevent);
}

bool set_clipboard(const std::string& text) {
    held = text;
    Display* d = ready();
    if (!d) return true;
    // The requests of other programs come to us as SDL's window-manager messages.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    XSetSelectionOwner(d, x.clipboard, x.window, CurrentTime);
    x.owner = XGetSelectionOwner(d, x.clipboard) == x.window;
    return x.owner;
}

std::string clipboard() {
    Display* d = ready();
    if (!d) return held;
    const Window owner = XGetSelectionOwner(d, x.clipboard);
    if (owner == x.window && x.owner) return held;
    x.owner = false;
    if (owner == None) return "";
    // An owner that refuses UTF-8 may still give ISO 8859-1.
    const clock::time_point deadline = clock::now() + answer_wait;
    std::string bytes;
    Atom type = None;
    if (!fetch(d, x.utf8, deadline, &bytes, &type) && !fetch(d, XA_STRING, deadline, &bytes, &type)) return "";
    return from_utf8(type == XA_STRING ? utf8_of_latin1(bytes) : bytes);
}

}  // namespace genv
