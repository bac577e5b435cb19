#include "form.hpp"

#include <utility>

#include "label.hpp"

using namespace genv;

namespace {

// Labels ignore every event, so Tab never stops on one.
bool takesInput(const Widget* w) { return dynamic_cast<const Label*>(w) == nullptr; }

}  // namespace

void Form::add(Widget& w) { widgets.push_back(&w); }

void Form::add(std::unique_ptr<Widget> w) {
    if (!w) return;
    widgets.push_back(w.get());
    owned.push_back(std::move(w));
}

void Form::pass(const event& ev) { passOver(ev, widgets, focused); }

void Form::run() {
    event ev;
    while (gin >> ev) pass(ev);
}

Widget* Form::focus() const { return focused == -1 ? nullptr : widgets[focused]; }

void Form::setTabFocus(bool on) { tabFocus = on; }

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

void Form::passOver(const event& ev, const std::vector<Widget*>& list, int& focusIndex) {
    const int size = static_cast<int>(list.size());
    if (focusIndex >= size) focusIndex = -1;
    bool handled = false;

    // focus: the last widget under a mouse event, unless a press holds it
    if (ev.type == ev_mouse && !captured) {
        for (int i = 0; i < size; ++i)
            if (list[i]->is_selected(ev.pos_x, ev.pos_y)) focusIndex = i;
    }

    // Tab and Shift+Tab
    if (tabFocus && ev.type == ev_key) {
        if (ev.keycode == key_lshift || ev.keycode == key_rshift) ++shiftsDown;
        if ((ev.keycode == -key_lshift || ev.keycode == -key_rshift) && shiftsDown > 0) --shiftsDown;
        if (ev.keycode == key_tab || ev.keycode == -key_tab) {
            handled = true;
            const int step = shiftsDown > 0 ? -1 : 1;
            int i = focusIndex;
            for (int tried = 0; ev.keycode == key_tab && tried < size; ++tried) {
                // From no focus, Tab starts at the first widget and Shift+Tab at the last.
                i = i == -1 ? (step > 0 ? 0 : size - 1) : (i + step + size) % size;
                if (takesInput(list[i])) {
                    focusIndex = i;
                    break;
                }
            }
        }
    }

    // handle
    if (timerToAll && ev.type == ev_timer) {
        for (Widget* w : list) w->handle(ev);
    } else if (!handled && focusIndex != -1) {
        list[focusIndex]->handle(ev);
    }

    // A left press held on a widget keeps the focus there until its release.
    if (mouseCapture && ev.type == ev_mouse) {
        if (ev.button == btn_left && focusIndex != -1) captured = true;
        if (ev.button == -btn_left) captured = false;
    }

    // draw, show
    if (background) gout << move_to(0, 0) << color(backR, backG, backB) << box(gout.width(), gout.height());
    for (const Widget* w : list) w->draw();
    gout << refresh;
}
