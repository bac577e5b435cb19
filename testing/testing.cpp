// Scripted input: SDL events built as the window system delivers them and
// pushed into SDL's queue, and the non-blocking run that reads them back.
#include "testing.hpp"

#include <SDL.h>

#include <deque>
#include <sstream>

namespace genv::testing {

namespace {

// The Unicode code point of every Windows-1250 byte from 0x80 on; 0 where
// the code page leaves the byte unassigned: no key types those.
constexpr std::uint16_t cp1250_high[128] = {
    0x20AC, 0,      0x201A, 0,      0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0,      0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0,      0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

// The Unicode code point a Windows-1250 byte is typed as, 0 for none.
int code_point(int byte) { return byte < 0x80 ? byte : cp1250_high[byte - 0x80]; }

// Whether a code point above 0xFF is one that Windows-1250 holds: typing it
// gives that byte, so it is not a code an event can carry.
bool in_code_page(int u) {
    for (std::uint16_t c : cp1250_high)
        if (c == u) return true;
    return false;
}

// The SDL key value of each key code that a key of its own produces.
SDLKey special_sym(int code) {
    struct pair {
        int code;
        SDLKey sym;
    };
    static constexpr pair keys[] = {
        {key_up, SDLK_UP},          {key_down, SDLK_DOWN},      {key_right, SDLK_RIGHT},   {key_left, SDLK_LEFT},
        {key_insert, SDLK_INSERT},  {key_delete, SDLK_DELETE},  {key_home, SDLK_HOME},     {key_end, SDLK_END},
        {key_pgup, SDLK_PAGEUP},    {key_pgdn, SDLK_PAGEDOWN},  {key_lshift, SDLK_LSHIFT}, {key_rshift, SDLK_RSHIFT},
        {key_lctrl, SDLK_LCTRL},    {key_rctrl, SDLK_RCTRL},    {key_lalt, SDLK_LALT},     {key_ralt, SDLK_RALT},
        {key_lwin, SDLK_LSUPER},    {key_rwin, SDLK_RSUPER},    {key_menu, SDLK_MENU},     {key_numl, SDLK_NUMLOCK},
        {key_capsl, SDLK_CAPSLOCK}, {key_scrl, SDLK_SCROLLOCK},
    };
    if (code >= key_f1 && code <= key_f15) return static_cast<SDLKey>(SDLK_F1 + (code - key_f1));
    for (const pair& p : keys)
        if (p.code == code) return p.sym;
    return SDLK_UNKNOWN;
}

// ---- The modifier keys ---------------------------------------------------
//
// The modifier keys the script holds down, as the KMOD_ bits of SDL's key
// records: a press of one sets its bit, its release clears it, and every
// key record carries the bits, as a keyboard's does. A modifier key's press
// carries the state before it and its release the state after it, as with
// SDL 1.2.15; the translation counts the press itself.
int held_modifiers = KMOD_NONE;

int modifier_bit(int code) {
    switch (code) {
        case key_lshift:
            return KMOD_LSHIFT;
        case key_rshift:
            return KMOD_RSHIFT;
        case key_lctrl:
            return KMOD_LCTRL;
        case key_rctrl:
            return KMOD_RCTRL;
        case key_lalt:
            return KMOD_LALT;
        case key_ralt:
            return KMOD_RALT;
        default:
            return 0;
    }
}

bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The character that Ctrl makes of an ASCII character, as X's key lookup
// makes it: the letters, @ [ \ ] ^ _ ` { | } ~ and the space become the
// controls 0 to 31, 2 to 8 the controls 0, 27 to 31 and DEL, / becomes 31;
// any other character stays. 0 stands for none: the key then gives its key
// value.
int with_ctrl(int c) {
    if ((c >= 0x40 && c <= 0x7E) || c == ' ') return c & 0x1F;
    if (c == '2') return 0;
    if (c >= '3' && c <= '7') return c - '3' + 0x1B;
    if (c == '8') return 0x7F;
    if (c == '/') return 0x1F;
    return c;
}

// The key record that a press (or release) of the key giving `code` has
// while the modifiers `mod` are held; false when no key gives it.
//  - a key of its own: its SDL key value; Delete also carries the character
//    127 on its press, which the translation must not look at;
//  - ASCII but DEL: the SDL key value is the character, which the press
//    carries as well; a release has no character, as with SDL. While a
//    modifier is held, a letter is the key of its lower case, and its press
//    carries what the modifiers make of it: Ctrl the control character,
//    else Shift the upper case; Ctrl makes the other characters what X
//    makes of them;
//  - any other character: no SDL key value, its code point on press and
//    release (SDL would give the release no code at all).
bool key_record(int code, bool down, int mod, SDL_keysym& k) {
    k = SDL_keysym{};
    k.mod = static_cast<SDLMod>(mod);
    if (const SDLKey sym = special_sym(code); sym != SDLK_UNKNOWN) {
        k.sym = sym;
        if (down && code == key_delete) k.unicode = 127;
        return true;
    }
    if (code <= 0 || code > 0xFFFF) return false;
    if (code < 0x7F) {
        const bool letter = is_letter(code);
        k.sym = static_cast<SDLKey>(letter && mod != KMOD_NONE ? code | 0x20 : code);
        int typed = code;
        if (mod & KMOD_CTRL)
            typed = with_ctrl(code);
        else if (letter && (mod & KMOD_SHIFT))
            typed = code & ~0x20;
        if (down) k.unicode = static_cast<Uint16>(typed);
        return true;
    }
    const int u = code <= 0xFF ? code_point(code) : in_code_page(code) ? 0 : code;
    if (u == 0) return false;
    k.sym = SDLK_UNKNOWN;
    k.unicode = static_cast<Uint16>(u);
    return true;
}

bool on_wire(int x, int y) { return x >= 0 && y >= 0 && x <= 0xFFFF && y <= 0xFFFF; }

// What SDL's queue could not take yet, in order.
std::deque<SDL_Event>& waiting() {
    static std::deque<SDL_Event> q;
    return q;
}

// Moves waiting events into SDL's queue while it has room.
void top_up() {
    std::deque<SDL_Event>& q = waiting();
    while (!q.empty() && SDL_PushEvent(&q.front()) == 0) q.pop_front();
}

void push(SDL_Event e) {
    // Once something waits, later events wait behind it, so the order holds.
    if (waiting().empty() && SDL_PushEvent(&e) == 0) return;
    waiting().push_back(e);
}

bool push_key(int code, bool down) {
    SDL_Event e{};
    const int after = down ? held_modifiers | modifier_bit(code) : held_modifiers & ~modifier_bit(code);
    if (!key_record(code, down, down ? held_modifiers : after, e.key.keysym)) return false;
    e.key.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    push(e);
    held_modifiers = after;
    return true;
}

bool push_button(int x, int y, int button, bool down) {
    if (!on_wire(x, y) || button < 1 || button > 0xFF) return false;
    SDL_Event e{};
    e.button.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.button = static_cast<Uint8>(button);
    e.button.x = static_cast<Uint16>(x);
    e.button.y = static_cast<Uint16>(y);
    push(e);
    return true;
}

}  // namespace

bool key_press(int code) { return push_key(code, true); }

bool key_release(int code) { return push_key(code, false); }

bool key(int code) {
    SDL_keysym k;
    if (!key_record(code, true, held_modifiers, k)) return false;
    return key_press(code) && key_release(code);
}

bool type(const std::string& text) {
    bool all = true;
    for (unsigned char c : text) all = key(c) && all;
    return all;
}

bool move(int x, int y) {
    if (!on_wire(x, y)) return false;
    SDL_Event e{};
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<Uint16>(x);
    e.motion.y = static_cast<Uint16>(y);
    push(e);
    return true;
}

bool press(int x, int y, int button) { return push_button(x, y, button, true); }

bool release(int x, int y, int button) { return push_button(x, y, button, false); }

bool click(int x, int y, int button) {
    if (!on_wire(x, y) || button < 1 || button > 0xFF) return false;
    return move(x, y) && press(x, y, button) && release(x, y, button);
}

bool wheel(int x, int y, int button) {
    if (button != btn_wheelup && button != btn_wheeldown) return false;
    if (!on_wire(x, y)) return false;
    return press(x, y, button) && release(x, y, button);
}

void timer_tick() { timer_tick(static_cast<int>(SDL_GetTicks())); }

void timer_tick(int time) {
    SDL_Event e{};
    e.user.type = SDL_USEREVENT;
    e.user.code = time;
    e.user.data1 = nullptr;
    e.user.data2 = nullptr;
    push(e);
}

void close_window() {
    SDL_Event e{};
    e.quit.type = SDL_QUIT;
    push(e);
}

bool next_event(event& ev) {
    top_up();
    return gin.poll_event(ev);
}

std::size_t run(Form& form) {
    std::size_t n = 0;
    event ev;
    while (next_event(ev)) {
        form.pass(ev);
        ++n;
    }
    return n;
}

std::size_t backlog() { return waiting().size(); }

void clear_events() {
    waiting().clear();
    held_modifiers = KMOD_NONE;
    // SDL's queue first, so that a close still in it does not end input;
    // then what the input side took from SDL already.
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0) {
    }
    event ev;
    while (gin.poll_event(ev)) {
    }
}

event key_event(int code) { return event{code, 0, 0, 0, 0, ev_key}; }

event mouse_event(int x, int y, int button) { return event{0, x, y, button, 0, ev_mouse}; }

event timer_event(int time) { return event{0, 0, 0, 0, time, ev_timer}; }

bool same_event(const event& a, const event& b) {
    return a.keycode == b.keycode && a.pos_x == b.pos_x && a.pos_y == b.pos_y && a.button == b.button &&
           a.time == b.time && a.type == b.type;
}

std::string describe(const event& ev) {
    std::ostringstream os;
    os << "{type " << ev.type << ", keycode " << ev.keycode << ", pos (" << ev.pos_x << ", " << ev.pos_y << "), button "
       << ev.button << ", time " << ev.time << "}";
    return os.str();
}

}  // namespace genv::testing
