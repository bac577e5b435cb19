#include "form.hpp"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <utility>

using namespace genv;

namespace {

// The first place of w in the list, -1 when it is not there.
int indexIn(const std::vector<Widget*>& list, const Widget* w) {
    const auto it = std::find(list.begin(), list.end(), w);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// The part of the rectangle that lies in the window, in the pen's colour:
// a box reaching past the window would not be drawn at all. Wide so that a
// widget's far edge never overflows.
void fillInWindow(long long x, long long y, long long w, long long h) {
    const long long x0 = std::max(x, 0LL), y0 = std::max(y, 0LL);
    const long long x1 = std::min<long long>(x + w, gout.width()), y1 = std::min<long long>(y + h, gout.height());
    if (x0 < x1 && y0 < y1)
        gout << move_to(static_cast<int>(x0), static_cast<int>(y0))
             << box(static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
}

// The focus marker: a one-pixel ring one pixel inside the widget's rectangle,
// on the face that a framed widget paints afresh in every frame, so the ring
// goes with the focus. Red, the pressed face of the shared look, shows on
// the white frame's black face and on the frame of the check box alike.
void markFocus(const Widget& w) {
    const long long x = w.x() + 1LL, y = w.y() + 1LL, sx = w.width() - 2LL, sy = w.height() - 2LL;
    if (sx <= 0 || sy <= 0) return;
    gout << color(255, 0, 0);
    fillInWindow(x, y, sx, 1);
    fillInWindow(x, y + sy - 1, sx, 1);
    fillInWindow(x, y, 1, sy);
    fillInWindow(x + sx - 1, y, 1, sy);
}

// Whether the form may give the widget the focus and its events.
bool fit(const Widget& w) { return w.enabled() && w.visible(); }

// The entry at i, or nullptr when i is none or past the end: a program's own
// list may have changed under a notice.
Widget* entry(const std::vector<Widget*>& list, int i) {
    return i < 0 || i >= static_cast<int>(list.size()) ? nullptr : list[static_cast<std::size_t>(i)];
}

}  // namespace

// Counts the calls of the form in progress; the outermost one destroys the
// owned widgets removed meanwhile as it returns, also when a widget's
// function throws out of it. A destructor that calls the form again counts
// as a call of its own.
class Form::Call {
public:
    explicit Call(Form& f) : form(f) { ++form.depth; }
    ~Call() {
        if (--form.depth > 0) return;
        // Only a loss notice that threw leaves a move's target untold: the
        // form's focus is then none, as it would be had the target gone.
        if (form.untold && entry(form.widgets, form.focused) == form.untold) form.focused = -1;
        form.untold = nullptr;
        std::vector<std::unique_ptr<Widget>> gone;
        gone.swap(form.leaving);
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

private:
    Form& form;
};

void Form::add(Widget& w) {
    // Removed but not yet destroyed: the form keeps it after all.
    const auto it = std::find_if(leaving.begin(), leaving.end(), [&](const auto& p) { return p.get() == &w; });
    if (it != leaving.end()) {
        owned.push_back(std::move(*it));
        leaving.erase(it);
    }
    widgets.push_back(&w);
}

void Form::add(std::unique_ptr<Widget> w) {
    if (!w) return;
    widgets.push_back(w.get());
    owned.push_back(std::move(w));
}

void Form::remove(Widget& w) {
    if (indexIn(widgets, &w) == -1) return;
    const Call call(*this);
    // The notice first, while w is still in the list it names; it may change
    // the list, so the places are looked up afresh after it. setFocus from
    // the notice does not give the focus back, but a pass run from it might.
    struct Removing {
        const Widget*& at;
        const Widget* const outer;
        ~Removing() { at = outer; }  // also when the notice throws
    } const whose{removing, removing};
    removing = &w;
    bool told = false;
    while (entry(widgets, focused) == &w) {
        moveFocus(widgets, focused, -1);
        captured = false;
        told = true;
    }
    // Nothing of a widget's own runs until the focus is looked at again.
    for (int i = indexIn(widgets, &w); i != -1; i = indexIn(widgets, &w)) {
        widgets.erase(widgets.begin() + i);
        if (focused > i) --focused;
    }
    tabOrder.erase(std::remove(tabOrder.begin(), tabOrder.end(), &w), tabOrder.end());
    const auto it = std::find_if(owned.begin(), owned.end(), [&](const auto& p) { return p.get() == &w; });
    if (it != owned.end()) {
        leaving.push_back(std::move(*it));
        owned.erase(it);
    }
    // Where the notice moved the focus, to a widget it then disabled or hid,
    // it goes again; any other focus stays where it is.
    if (told) dropUnfitFocus(widgets, focused);
}

void Form::pass(const event& ev) { passOver(ev, widgets, focused); }

void Form::run() {
    running = true;
    stopping = false;
    {
        const Call call(*this);
        dropUnfitFocus(widgets, focused);
        drawFrame(widgets, focused);
    }
    event ev;
    while (!stopping && gin >> ev) pass(ev);
    running = false;
    stopping = false;
}

void Form::stop() {
    if (running) stopping = true;
}

Widget* Form::focus() const { return focused == -1 ? nullptr : widgets[focused]; }

void Form::setFocus(Widget& w) {
    const Call call(*this);
    dropUnfitFocus(widgets, focused);
    // Looked up after those notices, which may have removed w.
    const int i = indexIn(widgets, &w);
    if (i == -1 || !fit(w) || &w == removing) return;
    moveFocus(widgets, focused, i);
    dropUnfitFocus(widgets, focused);
}

void Form::setTabFocus(bool on) { tabFocus = on; }

void Form::setTabOrder(std::vector<Widget*> order) { tabOrder = std::move(order); }

void Form::setBackground(int r, int g, int b) {
    background = true;
    backR = r;
    backG = g;
    backB = b;
}

void Form::setMouseCapture(bool on) {
    mouseCapture = on;
    if (!on) captured = false;
}

void Form::setTimerToAll(bool on) { timerToAll = on; }

void Form::setFocusOnClick(bool on) { focusOnClick = on; }

void Form::setFocusActivation(bool on) { focusActivation = on; }

void Form::setFocusMarker(bool on) { focusMarker = on; }

void Form::setDrawAlways(bool on) { drawAlways = on; }

void Form::moveFocus(const std::vector<Widget*>& list, int& focusIndex, int to) {
    if (to == focusIndex) return;
    Widget* was = entry(list, focusIndex);
    Widget* const now = entry(list, to);
    focusIndex = now ? to : -1;
    if (was == now) return;  // one widget added twice: its focus did not change
    // A move that a loss notice starts takes the focus from a widget that
    // was never told it had it.
    if (was == untold) was = nullptr;
    untold = now;
    // The notices see the form's focus already moved, and learn whether the
    // form asks the built-in widgets to follow it; a notice that throws
    // leaves the flag as it found it.
    struct Activation {
        const bool outer = Widget::activating;
        ~Activation() { Widget::activating = outer; }
    } const activation;
    Widget::activating = focusActivation;
    if (was) was->focusChanged(false);
    // That notice may have moved the focus on (and told the widget it went
    // to), or removed, disabled or hidden now: only pointers are compared
    // until now is known to be in the list still.
    if (now && untold == now) {
        untold = nullptr;
        if (entry(list, focusIndex) == now) {
            if (fit(*now))
                now->focusChanged(true);
            else
                focusIndex = -1;  // told nothing, so it loses nothing
        }
    }
}

void Form::dropUnfitFocus(const std::vector<Widget*>& list, int& focusIndex) {
    for (;;) {
        if (!entry(list, focusIndex)) focusIndex = -1;
        if (focusIndex == -1 || fit(*list[static_cast<std::size_t>(focusIndex)])) return;
        // A held press ends with the focus, or the next press would find the
        // form still waiting for its release.
        captured = false;
        moveFocus(list, focusIndex, -1);
    }
}

void Form::tab(const std::vector<Widget*>& list, int& focusIndex, int step) {
    const int size = static_cast<int>(list.size());
    // The cycle Tab goes round: the list itself, or the chosen order, whose
    // entries are looked up in the list (-1 for one that is not in it).
    const int n = tabOrder.empty() ? size : static_cast<int>(tabOrder.size());
    const auto stopAt = [&](int k) { return tabOrder.empty() ? k : indexIn(list, tabOrder[k]); };
    int k = -1;  // the focused widget's place in the cycle
    for (int j = 0; j < n && focusIndex != -1 && k == -1; ++j)
        if (stopAt(j) == focusIndex) k = j;
    for (int tried = 0; tried < n; ++tried) {
        // From no place, Tab starts at the first stop and Shift+Tab at the last.
        k = k == -1 ? (step > 0 ? 0 : n - 1) : (k + step + n) % n;
        const int i = stopAt(k);
        if (i != -1 && fit(*list[i]) && list[i]->takesFocus()) {
            moveFocus(list, focusIndex, i);
            return;
        }
    }
}

bool Form::showsSame(const std::vector<Widget*>& list, const Widget* marked) const {
    if (!shownValid || gout.changes() != shownChanges || marked != shownMarked || background != shownBackground)
        return false;
    if (background && (backR != shownR || backG != shownG || backB != shownB)) return false;
    // No widget's key has changed since, nor has the list: the same keys.
    if (Widget::looksChanged() == shownLooks && list == shownList) return true;
    std::size_t k = 0;
    for (const Widget* w : list) {
        if (!w->visible()) continue;
        if (k == shownKeys.size() || !w->tracksLook() || w->lookKey() != shownKeys[k]) return false;
        ++k;
    }
    return k == shownKeys.size();
}

void Form::drawFrame(const std::vector<Widget*>& list, int focusIndex) {
    const bool keep = !drawAlways && gout.recording();
    const Widget* const marked = focusMarker && focusIndex != -1 ? list[focusIndex] : nullptr;
    if (keep && showsSame(list, marked)) return;
    const std::uint64_t looks = Widget::looksChanged();
    if (background) gout << move_to(0, 0) << color(backR, backG, backB) << box(gout.width(), gout.height());
    bool tracked = keep;
    frameKeys.clear();
    for (std::size_t i = 0; i < list.size();) {
        const Widget* w = list[i];
        if (!w->visible()) {
            ++i;
            continue;
        }
        if (!keep || !w->tracksLook()) {
            tracked = false;
            w->draw();
            ++i;
            continue;
        }
        // The visible widgets from here up to one that does not track its
        // look: the window keeps what it can of them at once, and each one
        // it cannot keep is drawn.
        const std::size_t from = frameKeys.size();
        runAt.clear();
        // Nothing of a widget's own runs in this loop: the list stays as it is.
        Widget* const* const at = list.data();
        for (const std::size_t count = list.size(); i < count; ++i) {
            const Widget* v = at[i];
            if (!v->visible()) continue;
            if (!v->tracksLook()) break;
            frameKeys.push_back(v->lookKey());
            runAt.push_back(v);
        }
        for (std::size_t done = 0; done < runAt.size(); ++done) {
            done += gout.keep_parts(frameKeys.data() + from + done, runAt.size() - done);
            if (done == runAt.size()) break;
            gout.begin_part(frameKeys[from + done]);
            runAt[done]->draw();
            gout.end_part();
        }
    }
    if (marked) markFocus(*marked);
    gout << refresh;
    shownValid = tracked;
    shownChanges = gout.changes();
    shownKeys.swap(frameKeys);
    shownLooks = looks;
    if (tracked) shownList = list;
    shownBackground = background;
    shownR = backR, shownG = backG, shownB = backB;
    shownMarked = marked;
}

// A built-in class's is_selected is the rectangle's: the search tests the
// rectangles of those from a table, made again only when a look key or the
// list has changed (a move, a resize and setVisible change the key). A
// hidden widget's entry holds no point; another class's holds every one,
// and the widget is asked.
int Form::under(const std::vector<Widget*>& list, int x, int y) {
    if (Widget::looksChanged() != hitLooks || list != hitList) {
        hitTable.clear();
        const auto end = [](int from, int size) {
            return static_cast<int>(std::clamp<long long>(static_cast<long long>(from) + size, INT_MIN, INT_MAX));
        };
        for (const Widget* w : list) {
            if (!w->visible())
                hitTable.push_back({INT_MAX, INT_MAX, INT_MIN, INT_MIN, false});
            else if (w->builtInClass())
                hitTable.push_back({w->_x, w->_y, end(w->_x, w->_size_x), end(w->_y, w->_size_y), false});
            else
                hitTable.push_back({INT_MIN, INT_MIN, INT_MAX, INT_MAX, true});
        }
        hitList = list;
        hitLooks = Widget::looksChanged();
    }
    for (int i = static_cast<int>(hitTable.size()) - 1; i >= 0; --i) {
        const hitRect& h = hitTable[static_cast<std::size_t>(i)];
        if (h.x0 < x && x < h.x1 && h.y0 < y && y < h.y1 &&
            (!h.ask || list[static_cast<std::size_t>(i)]->is_selected(x, y)))
            return i;
    }
    return -1;
}

void Form::passOver(const event& ev, const std::vector<Widget*>& list, int& focusIndex) {
    // Owned widgets removed by this pass are destroyed when it is over.
    const Call call(*this);
    bool handled = false;
    dropUnfitFocus(list, focusIndex);

    // focus: the last visible widget under a mouse event (under a press
    // alone, on focus by click), unless a press holds it; a disabled one
    // there makes the event a miss
    if (ev.type == ev_mouse && !captured && (!focusOnClick || ev.button > 0)) {
        // A miss is decided before the notices, which may change the list.
        const int hit = under(list, ev.pos_x, ev.pos_y);
        const bool miss = hit == -1 || !list[hit]->enabled();
        if (!miss) moveFocus(list, focusIndex, hit);
        // With focus activation a left press that misses keeps the focus, and
        // so the focused text box stays active: the press is not handed to it
        // as one outside itself, which would end its typing under the marker.
        if (focusActivation && ev.button == btn_left && miss) handled = true;
    }

    // Tab and Shift+Tab
    if (tabFocus && ev.type == ev_key) {
        if (ev.keycode == key_lshift || ev.keycode == key_rshift) ++shiftsDown;
        if ((ev.keycode == -key_lshift || ev.keycode == -key_rshift) && shiftsDown > 0) --shiftsDown;
        if (ev.keycode == key_tab || ev.keycode == -key_tab) {
            handled = true;
            if (ev.keycode == key_tab) tab(list, focusIndex, shiftsDown > 0 ? -1 : 1);
        }
    }

    // handle: a notice above may have disabled or hidden the widget
    dropUnfitFocus(list, focusIndex);
    if (timerToAll && ev.type == ev_timer) {
        // An action may take widgets out of the list: each is looked up in it
        // again before its turn, the pointer compared and never followed.
        const std::vector<Widget*> order = list;
        for (std::size_t i = 0; i < order.size(); ++i) {
            const bool there = (i < list.size() && list[i] == order[i]) || indexIn(list, order[i]) != -1;
            if (there && fit(*order[i])) order[i]->handle(ev);
        }
    } else if (!handled && focusIndex != -1) {
        list[focusIndex]->handle(ev);
    }
    // The action may have disabled, hidden or removed the focused widget.
    dropUnfitFocus(list, focusIndex);

    // A left press held on a widget keeps the focus there until its release.
    if (mouseCapture && ev.type == ev_mouse) {
        if (ev.button == btn_left && focusIndex != -1) captured = true;
        if (ev.button == -btn_left) captured = false;
    }

    drawFrame(list, focusIndex);
}
