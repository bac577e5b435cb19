// The keyboard as SDL 1.2 over SDL2 hides it: SDL2's own key and text
// events, and the X server's keyboard map.
#include <SDL.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>

#include <cstring>

#include "graphics.hpp"
#include "keys.hpp"
#include "platform.hpp"
#include "x11.hpp"

namespace genv {

// ---- What SDL over SDL2 hides ---------------------------------------------------
//
// SDL2 is already loaded into the process when SDL 1.2 runs over it, so it
// is looked up there and never loaded: under SDL 1.2.15, or where it cannot
// be found, nothing here runs. Without a window on X the keyboard map has
// nothing to say. Either way the translation goes by what it has.

namespace {

// The few SDL2 types read here; SDL2 keeps them fixed across its versions.
constexpr Uint32 sdl2_keydown = 0x300, sdl2_keyup = 0x301, sdl2_textinput = 0x303;
struct sdl2_keyboard_event {
    Uint32 type, timestamp, window_id;
    Uint8 state, repeat, padding2, padding3;
    Sint32 scancode, sym;
    Uint16 mod;
    Uint32 unused;
};
struct sdl2_text_event {
    Uint32 type, timestamp, window_id;
    char text[32];
};
using sdl2_watch = int(SDLCALL*)(void*, void*);
using sdl2_watch_call = void(SDLCALL*)(sdl2_watch, void*);

// The keyboard map of the X server that SDL talks to.
class x_keyboard final : public detail::keyboard_map {
public:
    // Whether SDL has a window on X.
    bool attach();
    int key_value(int key) const override;
    int control_char(int key, int mod) const override;
    bool right_alt_is_level3() const override;

private:
    void read_modifiers();
    KeySym first_keysym(int key) const;
    unsigned state_of(int mod) const;

    Display* display_ = nullptr;
    unsigned num_mask_ = 0, level3_mask_ = 0, mode_mask_ = 0, alt_mask_ = 0;
    bool right_alt_level3_ = false;
};

template <typename F>
bool look_up(void* lib, const char* name, F* f) {
    *f = reinterpret_cast<F>(dlsym(lib, name));
    return *f != nullptr;
}

bool x_keyboard::attach() {
    Display* d = nullptr;
    if (!detail::sdl_x11_window(&d, nullptr)) d = nullptr;
    if (d != display_) {
        display_ = d;
        if (d) read_modifiers();
    }
    return d != nullptr;
}

KeySym x_keyboard::first_keysym(int key) const {
    if (!display_ || key < 8 || key > 255) return NoSymbol;
    return XkbKeycodeToKeysym(display_, static_cast<KeyCode>(key), 0, 0);
}

// Which modifier bits the server gives Num Lock, the level-three shift,
// the group shift and Alt: whatever keys it puts them on.
void x_keyboard::read_modifiers() {
    num_mask_ = level3_mask_ = mode_mask_ = alt_mask_ = 0;
    XLockDisplay(display_);
    if (XModifierKeymap* m = XGetModifierMapping(display_)) {
        for (int bit = 0; bit < 8; ++bit) {
            for (int i = 0; i < m->max_keypermod; ++i) {
                const KeySym s = first_keysym(m->modifiermap[bit * m->max_keypermod + i]);
                const unsigned mask = 1u << bit;
                if (s == XK_Num_Lock) num_mask_ |= mask;
                if (s == XK_ISO_Level3_Shift) level3_mask_ |= mask;
                if (s == XK_Mode_switch) mode_mask_ |= mask;
                if (s == XK_Alt_L) alt_mask_ |= mask;
            }
        }
        XFreeModifiermap(m);
    }
    // SDL2 calls the key with X's right Alt key code (108) its right Alt,
    // whatever the layout puts on it.
    const KeySym right_alt = first_keysym(108);
    right_alt_level3_ = right_alt == XK_ISO_Level3_Shift || right_alt == XK_Mode_switch;
    XUnlockDisplay(display_);
}

int x_keyboard::key_value(int key) const {
    if (!display_) return -1;
    XLockDisplay(display_);
    const KeySym s = first_keysym(key);
    XUnlockDisplay(display_);
    if (s == XK_ISO_Level3_Shift || s == XK_Mode_switch) return SDLK_MODE;
    switch (s >> 8) {
        case 0x00:
        case 0x01:
        case 0x02:
        case 0x03:
        case 0x04:
        case 0x05:
        case 0x06:
        case 0x07:
        case 0x08:
        case 0x0A:
        case 0x0C:
        case 0x0D:
            return static_cast<int>(s & 0xFF);
        default:
            return -1;
    }
}

unsigned x_keyboard::state_of(int mod) const {
    unsigned state = 0;
    if (mod & KMOD_SHIFT) state |= ShiftMask;
    if (mod & KMOD_CAPS) state |= LockMask;
    if (mod & KMOD_CTRL) state |= ControlMask;
    if (mod & KMOD_NUM) state |= num_mask_;
    if (mod & KMOD_LALT) state |= alt_mask_;
    if (mod & KMOD_RALT) state |= right_alt_level3_ ? level3_mask_ | mode_mask_ : alt_mask_;
    if (mod & KMOD_MODE) state |= level3_mask_ | mode_mask_;
    return state;
}

int x_keyboard::control_char(int key, int mod) const {
    if (!display_ || key < 8 || key > 255) return -2;
    XKeyEvent e{};
    e.type = KeyPress;
    e.display = display_;
    e.keycode = static_cast<unsigned>(key);
    e.state = state_of(mod);
    e.same_screen = True;
    char buf[16] = {};
    KeySym s = NoSymbol;
    XLockDisplay(display_);
    const int n = XLookupString(&e, buf, sizeof buf, &s, nullptr);
    XUnlockDisplay(display_);
    const int c = static_cast<unsigned char>(buf[0]);
    return n == 1 && c < 0x80 ? c : -1;
}

bool x_keyboard::right_alt_is_level3() const { return display_ && right_alt_level3_; }

struct translation {
    detail::sdl2_keys sdl2;
    x_keyboard keyboard;
    bool watching = false;
    detail::key_translator translate{detail::sdl_over_sdl2(), &sdl2, &keyboard};
};

translation& the_translation() {
    static translation* t = new translation;  // never destroyed: SDL2 may call the watch until it stops
    return *t;
}

// Runs inside SDL2's event push, on the thread that pumps, after SDL 1.2
// over SDL2 made its own record of the event. A text that no press carries
// gets presses of its own, pushed as SDL 1.2 over SDL2 pushes its records:
// through the program's filter, in order with the others.
int SDLCALL watch_sdl2(void* data, void* event) {
    auto* sdl2 = static_cast<detail::sdl2_keys*>(data);
    Uint32 type;
    std::memcpy(&type, event, sizeof type);
    if (type == sdl2_keydown || type == sdl2_keyup) {
        const auto* k = static_cast<const sdl2_keyboard_event*>(event);
        sdl2->key_event(type == sdl2_keydown, k->scancode, k->mod, k->repeat != 0);
    } else if (type == sdl2_textinput) {
        const auto* t = static_cast<const sdl2_text_event*>(event);
        char text[sizeof t->text + 1];
        std::memcpy(text, t->text, sizeof t->text);
        text[sizeof t->text] = 0;
        const int mod = SDL_GetModState();
        for (int n = sdl2->text_event(text, mod); n > 0; --n) {
            SDL_Event e{};
            e.key.type = SDL_KEYDOWN;
            e.key.state = SDL_PRESSED;
            e.key.keysym.mod = static_cast<SDLMod>(mod);
            const SDL_EventFilter filter = SDL_GetEventFilter();
            if (!filter || filter(&e)) SDL_PushEvent(&e);
        }
    }
    return 1;
}

}  // namespace

void detail::watch_sdl2_keys() {
    if (!sdl_over_sdl2()) return;
    translation& t = the_translation();
    t.sdl2.clear();
    void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOLOAD | RTLD_LAZY);
    sdl2_watch_call add = nullptr, remove = nullptr;
    if (!lib || !look_up(lib, "SDL_AddEventWatch", &add) || !look_up(lib, "SDL_DelEventWatch", &remove)) return;
    // SDL2 forgets its watches when it stops; a watch still in place is not added twice.
    remove(watch_sdl2, &t.sdl2);
    add(watch_sdl2, &t.sdl2);
}

detail::key_translator& detail::linked_translator() {
    static const bool over_sdl2 = sdl_over_sdl2();
    if (!over_sdl2) {
        static key_translator translate(false);
        return translate;
    }
    translation& t = the_translation();
    t.keyboard.attach();
    return t.translate;
}

}  // namespace genv
