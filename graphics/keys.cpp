// Key translation: SDL's key value and character to the event's key code.
#include "keys.hpp"

#include <cstring>
#include <iterator>
#include <utility>

#include "graphics.hpp"

namespace genv {

namespace {

using pair = std::pair<int, int>;

// SDL key values that are reported by a key code of their own, whatever
// character they produce. Sorted by SDL key value.
constexpr pair keysym_tbl[] = {
    {SDLK_DELETE, key_delete}, {SDLK_UP, key_up},         {SDLK_DOWN, key_down},      {SDLK_RIGHT, key_right},
    {SDLK_LEFT, key_left},     {SDLK_INSERT, key_insert}, {SDLK_HOME, key_home},      {SDLK_END, key_end},
    {SDLK_PAGEUP, key_pgup},   {SDLK_PAGEDOWN, key_pgdn}, {SDLK_F1, key_f1},          {SDLK_F2, key_f2},
    {SDLK_F3, key_f3},         {SDLK_F4, key_f4},         {SDLK_F5, key_f5},          {SDLK_F6, key_f6},
    {SDLK_F7, key_f7},         {SDLK_F8, key_f8},         {SDLK_F9, key_f9},          {SDLK_F10, key_f10},
    {SDLK_F11, key_f11},       {SDLK_F12, key_f12},       {SDLK_F13, key_f13},        {SDLK_F14, key_f14},
    {SDLK_F15, key_f15},       {SDLK_NUMLOCK, key_numl},  {SDLK_CAPSLOCK, key_capsl}, {SDLK_SCROLLOCK, key_scrl},
    {SDLK_RSHIFT, key_rshift}, {SDLK_LSHIFT, key_lshift}, {SDLK_RCTRL, key_rctrl},    {SDLK_LCTRL, key_lctrl},
    {SDLK_RALT, key_ralt},     {SDLK_LALT, key_lalt},     {SDLK_LSUPER, key_lwin},    {SDLK_RSUPER, key_rwin},
    {SDLK_MENU, key_menu},
};

// Unicode code points whose Windows-1250 byte differs from the code point.
// Sorted by code point.
constexpr pair charcode_tbl[] = {
    {0x0102, 0xC3}, {0x0103, 0xE3}, {0x0104, 0xA5}, {0x0105, 0xB9}, {0x0106, 0xC6}, {0x0107, 0xE6}, {0x010C, 0xC8},
    {0x010D, 0xE8}, {0x010E, 0xCF}, {0x010F, 0xEF}, {0x0110, 0xD0}, {0x0111, 0xF0}, {0x0118, 0xCA}, {0x0119, 0xEA},
    {0x011A, 0xCC}, {0x011B, 0xEC}, {0x0139, 0xC5}, {0x013A, 0xE5}, {0x013D, 0xBC}, {0x013E, 0xBE}, {0x0141, 0xA3},
    {0x0142, 0xB3}, {0x0143, 0xD1}, {0x0144, 0xF1}, {0x0147, 0xD2}, {0x0148, 0xF2}, {0x0150, 0xD5}, {0x0151, 0xF5},
    {0x0154, 0xC0}, {0x0155, 0xE0}, {0x0158, 0xD8}, {0x0159, 0xF8}, {0x015A, 0x8C}, {0x015B, 0x9C}, {0x015E, 0xAA},
    {0x015F, 0xBA}, {0x0160, 0x8A}, {0x0161, 0x9A}, {0x0162, 0xDE}, {0x0163, 0xFE}, {0x0164, 0x8D}, {0x0165, 0x9D},
    {0x016E, 0xD9}, {0x016F, 0xF9}, {0x0170, 0xDB}, {0x0171, 0xFB}, {0x0179, 0x8F}, {0x017A, 0x9F}, {0x017B, 0xAF},
    {0x017C, 0xBF}, {0x017D, 0x8E}, {0x017E, 0x9E}, {0x02C7, 0xA1}, {0x02D8, 0xA2}, {0x02D9, 0xFF}, {0x02DB, 0xB2},
    {0x02DD, 0xBD}, {0x2013, 0x96}, {0x2014, 0x97}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201A, 0x82}, {0x201C, 0x93},
    {0x201D, 0x94}, {0x201E, 0x84}, {0x2020, 0x86}, {0x2021, 0x87}, {0x2022, 0x95}, {0x2026, 0x85}, {0x2030, 0x89},
    {0x2039, 0x8B}, {0x203A, 0x9B}, {0x20AC, 0x80}, {0x2122, 0x99},
};

static_assert(std::size(keysym_tbl) == 37);
static_assert(std::size(charcode_tbl) == 74);

template <std::size_t N>
constexpr bool sorted(const pair (&tbl)[N]) {
    for (std::size_t i = 1; i < N; ++i)
        if (tbl[i - 1].first >= tbl[i].first) return false;
    return true;
}
static_assert(sorted(keysym_tbl) && sorted(charcode_tbl), "binary search needs sorted tables");

// Binary search without data-dependent branches: the loop has a fixed
// number of halvings for each table, which the compiler unrolls.
template <std::size_t N>
const pair* find(const pair (&tbl)[N], int key) {
    // Most keys are plain letters, below both tables.
    if (key < tbl[0].first || key > tbl[N - 1].first) return nullptr;
    const pair* base = tbl;
    for (std::size_t n = N; n > 1;) {
        const std::size_t half = n / 2;
        base = base[half].first <= key ? base + half : base;
        n -= half;
    }
    return base->first == key ? base : nullptr;
}

// The bytes from 0x80 up that are no other character's in Windows-1250:
// those whose character has the byte's value as its code point, and the
// five the code page leaves undefined (only the control of that number can
// give them, as the controls below 0x20 give their own numbers). Every other
// code point from U+0080 to U+00FF is a control or a character the code
// page lacks, and its number is the byte of another character.
struct byte_set {
    bool has[256] = {};
};

constexpr byte_set own_bytes() {
    byte_set s;
    for (int b = 0x80; b <= 0xFF; ++b) s.has[b] = true;
    for (const pair& p : charcode_tbl) s.has[p.second] = false;
    return s;
}
constexpr byte_set own_byte = own_bytes();

constexpr int count(const byte_set& s) {
    int n = 0;
    for (const bool b : s.has) n += b;
    return n;
}
static_assert(count(own_byte) == 128 - 74, "each pair takes one byte from 0x80 up");
static_assert(own_byte.has[0xE1] && own_byte.has[0xF6] && own_byte.has[0x81] && !own_byte.has[0xF1] &&
              !own_byte.has[0x80]);

// Over SDL2 a code point from U+0800 is rebuilt from its UTF-8 with the
// second byte standing in for the third (and fourth), which makes its two
// lowest groups of six bits equal. Such a number may be any of 64
// characters; a number whose groups differ was not rebuilt that way.
bool may_be_rebuilt(int u) { return u >= 0x800 && (u & 0x3F) == ((u >> 6) & 0x3F); }

// The number SDL 1.2 over SDL2 makes of code point c, taken from its UTF-8.
int rebuilt(int c) {
    if (c < 0x800) return c;
    const int second = (c >> (c < 0x10000 ? 6 : 12)) & 0x3F;
    const int lead = c < 0x10000 ? c >> 12 : c >> 18;
    int v = lead;
    for (int i = c < 0x10000 ? 2 : 3; i > 0; --i) v = (v << 6) | second;
    return v & 0xFFFF;
}

// The code of a typed character, 0 when it has none that could not be
// taken for another character. A UTF-16 surrogate is half of a character
// beyond U+FFFF, and such a character has no code: its number would be a
// special key's.
int char_code(int u) {
    if (u < 0x80) return u;
    if (u <= 0xFF) return own_byte.has[u] ? u : 0;
    if (const pair* c = find(charcode_tbl, u)) return c->second;
    if ((0xD800 <= u && u <= 0xDFFF) || u > 0xFFFF) return 0;
    return u;
}

// The character that Ctrl makes of character c, as X's key lookup makes
// it: the letters and @ [ \ ] ^ _ (and their lower case) and the space
// become the controls 0 to 31, 2 to 8 the controls 0 and 27 to 31 and
// DEL, and / becomes 31. Any other character stays.
int with_ctrl(int c) {
    if ((0x40 <= c && c <= 0x7E) || c == ' ') return c & 0x1F;
    if (c == '2') return 0;
    if ('3' <= c && c <= '7') return c - '3' + 0x1B;
    if (c == '8') return 0x7F;
    if (c == '/') return 0x1F;
    return c;
}

bool is_modifier(int sym) { return SDLK_NUMLOCK <= sym && sym <= SDLK_COMPOSE; }

// SDL2's scan code of the menu key, which SDL 1.2 over SDL2 reports with
// no key value and no scan code.
constexpr int sdl2_scancode_application = 101;

}  // namespace

// ---- SDL2's records ---------------------------------------------------------

void detail::sdl2_keys::key_event(bool down, int scancode, int mod, bool repeat) {
    std::lock_guard<std::mutex> hold(lock_);
    after_repeat_ = repeat;
    press_open_ = false;
    if (repeat) return;
    if (tail_ - head_ == capacity) ++head_;  // the oldest is long past
    ring_[tail_++ % capacity] = key{down, scancode, mod, 0};
    press_open_ = down;
}

namespace {

// The code points of a UTF-8 text, up to `max`; -1 for a text that is not UTF-8.
int decode_utf8(const char* s, int* out, int max) {
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    int n = 0;
    while (*p && n < max) {
        const unsigned b = *p++;
        int len = 0, c = 0;
        if (b < 0x80) {
            c = static_cast<int>(b);
        } else if ((b & 0xE0) == 0xC0) {
            len = 1, c = static_cast<int>(b & 0x1F);
        } else if ((b & 0xF0) == 0xE0) {
            len = 2, c = static_cast<int>(b & 0x0F);
        } else if ((b & 0xF8) == 0xF0) {
            len = 3, c = static_cast<int>(b & 0x07);
        } else {
            return -1;
        }
        for (int i = 0; i < len; ++i) {
            if ((*p & 0xC0) != 0x80) return -1;
            c = (c << 6) | (*p++ & 0x3F);
        }
        out[n++] = c;
    }
    return n;
}

}  // namespace

int detail::sdl2_keys::text_event(const char* utf8, int mod) {
    int chars[32];
    const int n = decode_utf8(utf8, chars, 32);
    std::lock_guard<std::mutex> hold(lock_);
    if (n <= 0 || after_repeat_) return 0;  // a held key's repeat gives nothing under SDL 1.2.15
    int first = 0;
    if (press_open_) {
        ring_[(tail_ - 1) % capacity].text = chars[0];
        press_open_ = false;
        first = 1;
    }
    for (int i = first; i < n; ++i) {
        if (tail_ - head_ == capacity) ++head_;
        ring_[tail_++ % capacity] = key{true, 0, mod, chars[i]};
    }
    return n - first;
}

bool detail::sdl2_keys::take(const SDL_KeyboardEvent& k, key* out) {
    const bool down = k.type == SDL_KEYDOWN;
    const int mod = k.keysym.mod;
    const int u = k.keysym.unicode;
    std::lock_guard<std::mutex> hold(lock_);
    for (std::uint32_t i = head_; i != tail_ && i - head_ < look_ahead; ++i) {
        const key& r = ring_[i % capacity];
        if (r.down != down || r.mod != mod) continue;
        if (down && r.scancode == 0 && (k.keysym.sym != 0 || k.keysym.scancode != 0 || u != 0)) continue;
        // The character SDL 1.2 over SDL2 gave the press, from the same
        // text; without Ctrl it has nothing else to go by.
        if (down && !(mod & KMOD_CTRL) && r.text != 0 && u != 0 && u != (r.text & 0xFFFF) && u != rebuilt(r.text))
            continue;
        if (down && r.text == 0 && u >= 0x80) continue;
        *out = r;
        head_ = i + 1;
        return true;
    }
    return false;
}

void detail::sdl2_keys::clear() {
    std::lock_guard<std::mutex> hold(lock_);
    head_ = tail_;
    press_open_ = after_repeat_ = false;
}

// ---- Translation --------------------------------------------------------------

detail::key_translator::key_translator(bool over_sdl2, sdl2_keys* sdl2, const keyboard_map* keys,
                                       bool altgr_as_ctrl_alt)
    : over_sdl2_(over_sdl2), altgr_as_ctrl_alt_(altgr_as_ctrl_alt), sdl2_(sdl2), keys_(keys) {}

// The modifiers after a record: SDL 1.2.15 gives a modifier key's press
// the state before it, SDL2 the state after it. The right Alt key is AltGr
// where it shifts to the third level; SDL 1.2.15 then reports it as
// SDLK_MODE already, SDL2 as the right Alt.
void detail::key_translator::note(const SDL_KeyboardEvent& k, int sym) {
    const bool down = k.type == SDL_KEYDOWN;
    const bool ralt_is_altgr = over_sdl2_ && keys_ && keys_->right_alt_is_level3();
    const int mod = k.keysym.mod;
    int m = 0;
    if (mod & KMOD_SHIFT) m |= mod_shift;
    if (mod & KMOD_CTRL) m |= mod_ctrl;
    if (mod & KMOD_LALT) m |= mod_alt;
    if (mod & KMOD_RALT) m |= ralt_is_altgr ? mod_altgr : mod_alt;
    if (mod & KMOD_MODE) m |= mod_altgr;
    if (down) {
        if (sym == SDLK_LSHIFT || sym == SDLK_RSHIFT) m |= mod_shift;
        if (sym == SDLK_LCTRL || sym == SDLK_RCTRL) m |= mod_ctrl;
        if (sym == SDLK_LALT || sym == SDLK_RALT) m |= mod_alt;
        if (sym == SDLK_MODE) m |= mod_altgr;
    }
    // AltGr as the left Ctrl and the right Alt: the pair is AltGr alone,
    // and the right Ctrl still counts as Ctrl.
    const bool ralt_held = (mod & KMOD_RALT) || altgr_down_;
    if (altgr_as_ctrl_alt_ && ralt_held && (mod & KMOD_LCTRL)) {
        m &= ~(mod_ctrl | mod_alt);
        m |= mod_altgr;
        if (mod & KMOD_RCTRL) m |= mod_ctrl;
        if (mod & KMOD_LALT) m |= mod_alt;
    }
    modifiers_ = m;
    key_ = 0 <= sym && sym < SDLK_LAST ? sym : 0;
    repeats_ = false;
}

int detail::key_translator::code(const SDL_KeyboardEvent& k) {
    if (over_sdl2_) return code_over_sdl2(k);
    int sym = k.keysym.sym;
    if (altgr_as_ctrl_alt_ && sym == SDLK_RALT) {
        if (k.type == SDL_KEYDOWN) altgr_down_ = (k.keysym.mod & KMOD_LCTRL) != 0;
        if (altgr_down_) sym = SDLK_MODE;
        if (k.type == SDL_KEYUP) altgr_down_ = false;
    }
    const bool known = 0 <= sym && sym < SDLK_LAST;
    const int u = k.keysym.unicode;
    note(k, sym);
    int code;
    if (const pair* p = find(keysym_tbl, sym))
        code = p->second;
    else if (k.type == SDL_KEYUP && known && dropped_[sym])
        code = 0;  // its press gave no event
    else if (u != 0)
        code = char_code(u);
    else if (k.type == SDL_KEYDOWN && 0x80 <= sym && sym <= 0xFF)
        code = 0;  // no character, and the key's value would read as another character's byte
    else
        code = sym;
    if (k.type == SDL_KEYUP) {
        if (known) dropped_[sym] = false;
        return -code;
    }
    if (known) dropped_[sym] = code == 0;
    repeats_ = known && sym != 0 && !is_modifier(sym) && code != 0;
    return code;
}

// The record over SDL2 is read back into SDL 1.2.15's: its key value as
// X's keyboard map gives it, the lock keys as toggles (a press when the
// lock goes on, a release when it goes off), and the character from SDL2's
// own text, or from the keyboard map where Ctrl made a control character,
// which SDL2 sends no text for.
int detail::key_translator::code_over_sdl2(const SDL_KeyboardEvent& k) {
    sdl2_keys::key r;
    const bool have = sdl2_ && sdl2_->take(k, &r);
    const bool down = k.type == SDL_KEYDOWN;
    const int scan = k.keysym.scancode;
    const int mod = k.keysym.mod;
    int sym = k.keysym.sym;
    if (sym == SDLK_LMETA)
        sym = SDLK_LSUPER;
    else if (sym == SDLK_RMETA)
        sym = SDLK_RSUPER;
    else if (sym == 0 && scan == 0 && have && r.scancode == sdl2_scancode_application)
        sym = SDLK_MENU;
    else if (sym == SDLK_RALT)
        sym = keys_ && keys_->right_alt_is_level3() ? SDLK_MODE : sym;
    else if (keys_ && scan != 0)
        if (const int v = keys_->key_value(scan); v >= 0) sym = v;
    const bool known = 0 <= sym && sym < SDLK_LAST;
    note(k, sym);

    if (have && (sym == SDLK_NUMLOCK || sym == SDLK_CAPSLOCK)) {
        if (!down) return 0;
        const int c = find(keysym_tbl, sym)->second;
        return mod & (sym == SDLK_NUMLOCK ? KMOD_NUM : KMOD_CAPS) ? c : -c;
    }
    int code;
    if (const pair* p = find(keysym_tbl, sym)) {
        code = p->second;
    } else if (!down) {
        // No event where its press gave none; a release that carries a
        // character (a program's own record) gives that character's code.
        const int u = k.keysym.unicode;
        if (known && dropped_[sym])
            code = 0;
        else if (u != 0)
            code = may_be_rebuilt(u) ? 0 : char_code(u);
        else
            code = sym;
    } else {
        int u;
        bool no_char = false;
        if (have && r.text != 0) {
            u = r.text;
        } else {
            u = k.keysym.unicode;
            if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && u == '\n') {
                u = '\r';
            } else if (mod & KMOD_CTRL) {
                const int c = keys_ && scan != 0 ? keys_->control_char(scan, mod) : -2;
                no_char = c == -1;
                u = c >= 0 ? c : no_char ? 0 : with_ctrl(u);
            } else if (!have && may_be_rebuilt(u)) {
                u = -1;  // one of 64 characters
            }
        }
        if (u < 0)
            code = 0;
        else if (u != 0)
            code = char_code(u);
        else if (0x80 <= sym && sym <= 0xFF)
            code = 0;  // no character, and the key's value would read as another character's byte
        else if ('!' <= sym && sym <= '~' && (!(mod & KMOD_CTRL) || no_char))
            code = 0;  // a dead key: its character comes with the next key
        else
            code = sym;
    }
    if (!down) {
        if (known) dropped_[sym] = false;
        return -code;
    }
    // SDL 1.2.15 gives the character a dead key composes with no key, and
    // so no release for the key that finished it.
    bool silent_release = code == 0;
    if (!is_modifier(sym) && sym != 0) {
        const bool dead = code == 0 && (('!' <= sym && sym <= '~') || (0xA0 <= sym && sym <= 0xFF));
        if (dead_key_ && code != 0 && have && r.text != 0) silent_release = true;
        dead_key_ = dead && !dead_key_;  // two in a row: the second ended a composition that made nothing
    }
    if (known) dropped_[sym] = silent_release;
    repeats_ = known && sym != 0 && !is_modifier(sym) && !silent_release;
    return code;
}

bool detail::sdl_over_sdl2() {
    const SDL_version* v = SDL_Linked_Version();
    return v->major == 1 && v->minor == 2 && v->patch >= 50;
}

// ---- Key repeat -------------------------------------------------------------------

void detail::key_repeat::set(int delay_ms, int interval_ms) {
    delay_ = delay_ms > 0 ? delay_ms : 0;
    interval_ = interval_ms > 1 ? interval_ms : 1;
    if (delay_ == 0) held_ = false;
}

void detail::key_repeat::record(const key_translator& t, bool down, int code, Uint32 now) {
    if (down) {
        held_ = delay_ > 0 && code != 0 && t.repeats();
        if (!held_) return;
        key_ = t.key();
        code_ = code;
        modifiers_ = t.modifiers();
        due_ = now + static_cast<Uint32>(delay_);
    } else if (held_ && (t.key() == key_ || is_modifier(t.key()))) {
        held_ = false;
    }
}

int detail::key_repeat::due_in(Uint32 now) const {
    if (!held_) return -1;
    const Sint32 left = static_cast<Sint32>(due_ - now);
    return left > 0 ? left : 0;
}

int detail::key_repeat::take(Uint32 now, int* modifiers) {
    if (due_in(now) != 0) return 0;
    due_ += static_cast<Uint32>(interval_);
    if (static_cast<Sint32>(due_ - now) <= 0) due_ = now + static_cast<Uint32>(interval_);
    *modifiers = modifiers_;
    return code_;
}

}  // namespace genv
