// Key translation: SDL's key value and character to the event's key code.
#include "keys.hpp"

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

// The code of a typed character, 0 when it has none that could not be
// taken for another character.
int char_code(int u, bool over_sdl2) {
    if (u < 0x80) return u;
    if (u <= 0xFF) return own_byte.has[u] ? u : 0;
    if (const pair* c = find(charcode_tbl, u)) return c->second;
    if (over_sdl2 && may_be_rebuilt(u)) return 0;
    return u;
}

}  // namespace

detail::key_translator::key_translator(bool over_sdl2) : over_sdl2_(over_sdl2) {}

int detail::key_translator::code(const SDL_KeyboardEvent& k) {
    const int sym = k.keysym.sym;
    const bool known = 0 <= sym && sym < SDLK_LAST;
    int u = k.keysym.unicode;
    // SDL 1.2 gives Ctrl with a letter (and with @ [ \ ] ^ _ and their lower
    // case) the control character; over SDL2 the plain character comes.
    if (over_sdl2_ && (k.keysym.mod & KMOD_CTRL) && 0x40 <= u && u <= 0x7E) u &= 0x1F;
    int code;
    if (const pair* p = find(keysym_tbl, sym))
        code = p->second;
    else if (k.type == SDL_KEYUP && known && dropped_[sym])
        code = 0;  // its press gave no event
    else if (u != 0)
        code = char_code(u, over_sdl2_);
    else if (k.type == SDL_KEYDOWN && 0x80 <= sym && sym <= 0xFF)
        code = 0;  // no character, and the key's value would read as another character's byte
    else if (k.type == SDL_KEYDOWN && over_sdl2_ && '!' <= sym && sym <= '~')
        code = 0;  // over SDL2, a dead key: its character comes with the next key
    else
        code = sym;
    if (k.type == SDL_KEYUP) {
        if (known) dropped_[sym] = false;
        return -code;
    }
    if (known) dropped_[sym] = code == 0;
    return code;
}

bool detail::sdl_over_sdl2() {
    const SDL_version* v = SDL_Linked_Version();
    return v->major == 1 && v->minor == 2 && v->patch >= 50;
}

int detail::key_code(const SDL_KeyboardEvent& k) {
    static key_translator translate(sdl_over_sdl2());
    return translate.code(k);
}

}  // namespace genv
