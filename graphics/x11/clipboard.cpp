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
//
// Any client may send us events that look like the server's, and ask for
// the selection as often as it likes. So only the server's own selection
// events count (it never marks them as sent); an answer goes out without
// waiting for the server, and its errors are sorted out when they come
// back; a program far behind a flood of requests answers none of them; a
// wait for an answer keeps its deadline however much else arrives; and
// another owner's text is read only up to the limit.
#include "platform.hpp"
#include "x11.hpp"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <string>

#include "graphics.hpp"
#include "platform.hpp"
#include "x11.hpp"

namespace genv {

namespace {

// How long clipboard() waits for another program's answers, in all.
constexpr std::chrono::milliseconds answer_wait{1000};

// The most bytes another program's text may hold (set_clipboard_limit).
std::size_t paste_limit = std::size_t{1} << 20;

struct x_clipboard {
    Display* display = nullptr;
    Window window = 0;  // ours, the owner of the selection while `owner`
    Atom clipboard = 0, utf8 = 0, targets = 0, incr = 0, incoming = 0;
    bool owner = false;
};
x_clipboard x;

// The text this program put on the clipboard, in the toolkit's bytes, and
// as others take it, made at the first request for each: a flood of
// requests costs no conversion each.
std::string held;
struct held_as {
    bool made = false;
    std::string bytes;
};
held_as held_utf8, held_latin1;

// ---- X errors ---------------------------------------------------------------
//
// A requestor may be gone by the time our answer reaches the server, and
// Xlib's default handler ends the program on the error that follows. An
// answer waits for nothing, so its errors come back whenever Xlib next
// reads: in SDL's pump, in an upload, anywhere. The clipboard's window comes
// with a handler of ours in front of the one there was, which knows the
// serial numbers of the requests that carried answers. For those it drops
// what a gone or odd requestor causes (BadWindow, BadAtom, and BadAlloc for
// a text the server has no room for); every other error, of this display's
// other requests or of another display's, goes on to the handler before
// ours. The numbers are kept only until the server has read past them.
//
// After SDL restarts, a handler it put in front of ours may hand errors
// back to ours, which would hand them on to it again: an error that comes
// round goes to Xlib's own handler instead, as it would with no handler set.
struct serials {
    unsigned long first, last;
};
std::deque<serials> answering;  // increasing, none overlapping
XErrorHandler earlier_handler = nullptr, xlib_handler = nullptr;
bool handing_on = false;

bool answered_by(unsigned long serial) {
    const auto after = std::upper_bound(answering.begin(), answering.end(), serial,
                                        [](unsigned long s, const serials& r) { return s < r.first; });
    return after != answering.begin() && serial <= std::prev(after)->last;
}

int on_error(Display* d, XErrorEvent* e) {
    const bool requestors_fault = e->error_code == BadWindow || e->error_code == BadAtom || e->error_code == BadAlloc;
    if (d == x.display && requestors_fault && answered_by(e->serial)) return 0;
    XErrorHandler next = handing_on ? xlib_handler : earlier_handler;
    if (!next) return 0;
    handing_on = true;
    const int r = next(d, e);
    handing_on = false;
    return r;
}

void take_errors() {
    if (!xlib_handler) {
        // Setting none puts Xlib's own in place, which the next call returns.
        const XErrorHandler current = XSetErrorHandler(nullptr);
        xlib_handler = XSetErrorHandler(current);
    }
    const XErrorHandler current = XSetErrorHandler(on_error);
    if (current != on_error) earlier_handler = current;
}

// The requests from `first` to the last one sent carried an answer.
void note_answer(Display* d, unsigned long first) {
    const unsigned long last = NextRequest(d) - 1;
    while (!answering.empty() && answering.front().last <= LastKnownRequestProcessed(d)) answering.pop_front();
    if (last < first) return;
    if (!answering.empty() && answering.back().last + 1 == first)
        answering.back().last = last;
    else
        answering.push_back({first, last});
}

// Requests whose errors, if any, are ours to see: between two syncs, so
// that the handler of the moment sees theirs alone.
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
    answering.clear();
    XSetWindowAttributes none{};
    x.window = XCreateWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &none);
    if (!x.window) return nullptr;
    x.display = d;
    take_errors();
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
// no longer own the selection is refused, with the property None. The
// answer goes into a property of the requestor's window: a request that
// names a window of ours as the requestor is one we never make, so it gets
// no answer at all, and nothing of ours is written over.
//
// An answer costs the server two requests and two deliveries, and a
// client may ask thousands of times before it reads one. With more events
// waiting in Xlib's queue than a burst of input ever leaves there, the
// program is behind a flood: a request then gets no answer at all, so that
// catching up costs no more than reading the queue, and the program's own
// input behind it is handled soon after. A requestor that asks once and
// waits is answered as soon as the queue is short again.
constexpr int flood_queue_length = 1024;

// Whether the window is one of SDL's: where it draws, its frame, its full
// screen.
bool sdl_window(Window w) {
    unsigned long window = 0, frame = 0, full_screen = 0;
    if (!detail::sdl_x11_window(nullptr, &window, &frame, &full_screen)) return false;
    return w == window || w == frame || w == full_screen;
}

const std::string& held_for(Atom target) {
    held_as& as = target == x.utf8 ? held_utf8 : held_latin1;
    if (!as.made) as.bytes = target == x.utf8 ? to_utf8(held) : latin1_of_utf8(to_utf8(held));
    as.made = true;
    return as.bytes;
}

void answer(Display* d, const XSelectionRequestEvent& r) {
    if (r.owner != x.window) return;  // a request to SDL's own windows is SDL's to answer
    if (r.requestor == x.window || sdl_window(r.requestor)) return;
    if (QLength(d) > flood_queue_length) return;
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
    const unsigned long first = NextRequest(d);
    if (r.selection == x.clipboard && x.owner) {
        if (r.target == x.targets) {
            const Atom list[] = {x.targets, x.utf8, XA_STRING};
            XChangeProperty(d, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(list), 3);
            reply.xselection.property = property;
        } else if (r.target == x.utf8 || r.target == XA_STRING) {
            const std::string& data = held_for(r.target);
            if (data.size() <= most_bytes(d)) {
                XChangeProperty(d, r.requestor, property, r.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
                reply.xselection.property = property;
            }
        }
    }
    XSendEvent(d, r.requestor, False, NoEventMask, &reply);
    note_answer(d, first);
    // While the answer waits for room on a busy connection, Xlib reads what
    // comes meanwhile and keeps it where neither SDL's look at the queue nor
    // a sleep on the connection sees it. Sent now, nothing of ours is left
    // to wait in a later flush, and what was read moves into the queue.
    XFlush(d);
    XEventsQueued(d, QueuedAfterReading);
}

// The server never marks its own events as sent: those that are came from
// another client, and are no request and no loss of the selection.
void note_event(Display* d, const XEvent& e) {
    if ((e.type != SelectionRequest && e.type != SelectionClear) || e.xany.send_event) return;
    if (e.type == SelectionRequest) answer(d, e.xselectionrequest);
    if (e.type == SelectionClear && e.xselectionclear.window == x.window && e.xselectionclear.selection == x.clipboard)
        x.owner = false;
}

// ---- Taking ---------------------------------------------------------------------

using clock = std::chrono::steady_clock;

Bool selection_event_of_ours(Display*, XEvent* e, XPointer) {
    return (e->type == SelectionRequest || e->type == SelectionNotify || e->type == SelectionClear) &&
           e->xany.window == x.window;
}

// Waits for the owner's answer to our request for `target`, answering
// requests to us meanwhile; false when the deadline passed first, however
// many requests are still queued. Each event costs a look at Xlib's queue
// and no wait for the server.
bool await_answer(Display* d, Atom target, clock::time_point deadline, XSelectionEvent* out) {
    for (;;) {
        XEvent e;
        while (clock::now() < deadline && XCheckIfEvent(d, &e, selection_event_of_ours, nullptr)) {
            if (e.type != SelectionNotify) {
                note_event(d, e);
            } else if (e.xselection.selection == x.clipboard && e.xselection.target == target) {
                *out = e.xselection;
                return true;
            }
        }
        XFlush(d);  // the answers given meanwhile
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) return false;
        pollfd p = {ConnectionNumber(d), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 100)));
    }
}

enum class fetched { text, refused, over_limit };

// Asks the owner for the clipboard as `target`; the bytes it gave and
// their type, or a refusal for no answer in time, no text or a transfer
// in pieces (INCR), which is not read. The property's size is asked first,
// so that a text over the limit is never read, and the read itself asks
// for no more than that size: a property that grew meanwhile is refused.
fetched fetch(Display* d, Atom target, clock::time_point deadline, std::string* bytes, Atom* type) {
    XDeleteProperty(d, x.window, x.incoming);
    XConvertSelection(d, x.clipboard, target, x.incoming, x.window, CurrentTime);
    XFlush(d);
    XSelectionEvent got;
    if (!await_answer(d, target, deadline, &got) || got.property == None) return fetched::refused;
    int format = 0;
    unsigned long n = 0, size = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, x.window, x.incoming, 0, 0, False, AnyPropertyType, type, &format, &n, &size, &data) !=
        Success)
        return fetched::refused;
    if (data) XFree(data);
    data = nullptr;
    if (*type == None) return fetched::refused;
    if (*type == x.incr || format != 8 || size > paste_limit) {
        XDeleteProperty(d, x.window, x.incoming);
        return size > paste_limit ? fetched::over_limit : fetched::refused;
    }
    Atom read_type = None;
    unsigned long after = 0;
    const long units = static_cast<long>((size + 3) / 4);
    if (XGetWindowProperty(d, x.window, x.incoming, 0, units, True, AnyPropertyType, &read_type, &format, &n, &after,
                           &data) != Success)
        return fetched::refused;
    const bool whole = read_type == *type && format == 8 && after == 0 && n <= paste_limit && (data || n == 0);
    if (whole) bytes->assign(data ? reinterpret_cast<const char*>(data) : "", n);
    if (data) XFree(data);
    if (!whole) XDeleteProperty(d, x.window, x.incoming);
    return whole ? fetched::text : after > 0 ? fetched::over_limit : fetched::refused;
}

}  // namespace

void detail::clipboard_message(const SDL_SysWMmsg& msg) {
    if (msg.subsystem != SDL_SYSWM_X11 || !x.display || msg.event.xevent.xany.display != x.display) return;
    note_event(x.display, msg.event.xevent);
}

bool set_clipboard(const std::string& text) {
    held = text;
    held_utf8 = held_latin1 = held_as{};
    Display* d = ready();
    if (!d) return true;
    // The requests of other programs come to us as SDL's window-manager messages.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    XSetSelectionOwner(d, x.clipboard, x.window, CurrentTime);
    x.owner = XGetSelectionOwner(d, x.clipboard) == x.window;
    return x.owner;
}

std::string clipboard() {
    const clock::time_point deadline = clock::now() + answer_wait;
    Display* d = ready();
    if (!d) return held;
    const Window owner = XGetSelectionOwner(d, x.clipboard);
    if (owner == x.window && x.owner) return held;
    x.owner = false;
    if (owner == None) return "";
    std::string bytes;
    Atom type = None;
    fetched got = fetch(d, x.utf8, deadline, &bytes, &type);
    // An owner that refuses UTF-8 may still give ISO 8859-1; one whose text is over the limit is not asked again.
    if (got == fetched::refused) got = fetch(d, XA_STRING, deadline, &bytes, &type);
    if (got != fetched::text) return "";
    return from_utf8(type == XA_STRING ? utf8_of_latin1(bytes) : bytes);
}

void set_clipboard_limit(std::size_t bytes) { paste_limit = bytes; }

std::size_t clipboard_limit() { return paste_limit; }

}  // namespace genv
