#include "button.hpp"

#include <utility>

using namespace genv;

Button::Button(int x, int y, int sx, int sy, std::string inputText, std::function<void()> action)
    : Widget(x, y, sx, sy), IncludedText(std::move(inputText)), actionToDo(std::move(action)), push(false) {
    tracksLookAs(typeid(Button));
}

// The face is all of a button's look that its events change.
class Button::FaceWatch {
public:
    explicit FaceWatch(Button& b) : button(b), was(b.push) {}
    ~FaceWatch() {
        if (button.push != was) button.lookChanged();
    }
    FaceWatch(const FaceWatch&) = delete;
    FaceWatch& operator=(const FaceWatch&) = delete;

private:
    Button& button;
    const bool was;
};

void Button::draw() const {
    gout << move_to(_x, _y) << lookColor(255, 255, 255) << box(_size_x, _size_y);
    // A disabled button cannot be pressed, whatever its last event left.
    const bool red = push && enabled();
    gout << move_to(_x + 1, _y + 1) << (red ? color(255, 0, 0) : color(0, 0, 0)) << box(_size_x - 2, _size_y - 2);
    // Neither centred nor clipped: a long caption runs past the right edge.
    gout << move_to(_x + 2, _y + 20) << lookColor(255, 255, 255) << text(IncludedText);
}

void Button::handle(event ev) {
    if (actOnRelease) {
        handleOnRelease(ev);
        return;
    }

    // Whatever arrives after the press ends it, the press's own release included.
    const bool was = push;
    push = false;

    // left press on me, or Enter / Space where the keys press too
    const bool pressKey = keyboardPress && ev.type == ev_key && (ev.keycode == key_enter || ev.keycode == key_space);
    if (pressKey || (ev.type == ev_mouse && is_selected(ev.pos_x, ev.pos_y) && ev.button == btn_left)) {
        // Set before the action runs, so an action that throws still leaves the red face.
        push = true;
        if (!was) lookChanged();
        if (actionToDo) actionToDo();
        return;
    }
    if (was) lookChanged();
}

void Button::handleOnRelease(const event& ev) {
    bool act = false;
    const bool held = heldByMouse || heldKey != 0;

    // mouse: a left press on me holds, every later mouse event says whether
    // the pointer is still on me, and the left release decides
    if (ev.type == ev_mouse) {
        const bool on = is_selected(ev.pos_x, ev.pos_y);
        if (ev.button == btn_left && on && !held) heldByMouse = true;
        if (heldByMouse) pointerOn = on;
        if (ev.button == -btn_left && heldByMouse) {
            heldByMouse = false;
            act = on;
        }
    }

    // Enter / Space where the keys press too: the press holds, its own release
    // acts (a held key's repeats hold on)
    if (keyboardPress && ev.type == ev_key) {
        if ((ev.keycode == key_enter || ev.keycode == key_space) && !held) {
            heldKey = ev.keycode;
        } else if (heldKey != 0 && ev.keycode == -heldKey) {
            heldKey = 0;
            act = true;
        }
    }

    const bool was = push;
    push = (heldByMouse && pointerOn) || heldKey != 0;
    if (push != was) lookChanged();
    // Last: the action may even destroy the button.
    if (act && actionToDo) actionToDo();
}

void Button::focusChanged(bool gained) {
    const FaceWatch watch(*this);
    // The focus taken because the button was disabled or hidden ends its
    // press in any mode, so that it does not come back red.
    if (!gained && (!enabled() || !visible())) push = false;
    if (!actOnRelease || gained) return;
    heldByMouse = false;
    heldKey = 0;
    push = false;
}

void Button::setKeyboardPress(bool on) {
    const FaceWatch watch(*this);
    keyboardPress = on;
    if (!on && heldKey != 0) {
        heldKey = 0;
        push = heldByMouse && pointerOn;
    }
}

void Button::setActOnRelease(bool on) {
    const FaceWatch watch(*this);
    actOnRelease = on;
    heldByMouse = false;
    pointerOn = false;
    heldKey = 0;
    push = false;
}
