// Typed characters as the two kinds of SDL 1.2 deliver them: the key
// records of real sessions under X with a Hungarian keyboard, once from
// SDL 1.2.15 and once from the SDL 1.2 API over SDL2, and every code point
// from U+0080 to U+00FF against the Windows-1250 code page.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "graphics.hpp"
#include "keys.hpp"

using namespace genv;

namespace {

// One key record as SDL hands it over.
struct rec {
    bool down;
    Uint8 scan;
    int sym;
    int mod;
    Uint16 unicode;
};

SDL_Event sdl_event(const rec& r) {
    SDL_Event e{};
    e.key.type = r.down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = r.down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = r.scan;
    e.key.keysym.sym = static_cast<SDLKey>(r.sym);
    e.key.keysym.mod = static_cast<SDLMod>(r.mod);
    e.key.keysym.unicode = r.unicode;
    return e;
}

// Pushes the records and then a marker key, and reads key codes up to the marker.
std::vector<int> through_gin(const std::vector<rec>& recs) {
    for (const rec& r : recs) {
        SDL_Event e = sdl_event(r);
        EXPECT_EQ(SDL_PushEvent(&e), 0) << SDL_GetError();
    }
    SDL_Event marker = sdl_event({true, 0, SDLK_F12, 0, 0});
    EXPECT_EQ(SDL_PushEvent(&marker), 0) << SDL_GetError();
    std::vector<int> codes;
    for (int i = 0; i < 64; ++i) {
        event ev;
        gin >> ev;
        EXPECT_EQ(ev.type, ev_key);
        EXPECT_EQ(ev.pos_x + ev.pos_y + ev.button + ev.time, 0);
        if (ev.keycode == key_f12 || !gin) break;
        codes.push_back(ev.keycode);
    }
    return codes;
}

std::string hex(int u) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(u));
    return buf;
}

std::vector<int> through(detail::key_translator& t, const std::vector<rec>& recs) {
    std::vector<int> codes;
    for (const rec& r : recs) {
        const SDL_Event e = sdl_event(r);
        if (const int c = t.code(e.key)) codes.push_back(c);
    }
    return codes;
}

constexpr int shift = KMOD_LSHIFT, ctrl = KMOD_LCTRL, altgr12 = KMOD_MODE, altgr2 = KMOD_RALT;

// Recorded with xdotool on Xvfb with the Hungarian layout; the scan codes
// are the X server's key codes. SDL 1.2.15 swallows a dead key and gives
// its character with no key value; over SDL2 the dead key is a press of its
// own key, the character comes with the next key, Ctrl+letter carries the
// plain letter, and characters from U+0800 arrive rebuilt (U+20AC as
// U+2082, U+2122 as U+2104).
struct session {
    const char* what;
    bool over_sdl2;
    std::vector<rec> recs;
    std::vector<int> want;
};

const std::vector<session> sessions = {
    {"a", false, {{true, 38, 'a', 0, 'a'}, {false, 38, 'a', 0, 0}}, {'a', -'a'}},
    {"a", true, {{true, 38, 'a', 0, 'a'}, {false, 38, 'a', 0, 0}}, {'a', -'a'}},
    {"Shift+a",
     false,
     {{true, 50, SDLK_LSHIFT, 0, 0},
      {true, 38, 'a', shift, 'A'},
      {false, 50, SDLK_LSHIFT, 0, 0},
      {false, 38, 'a', 0, 0}},
     {key_lshift, 'A', -key_lshift, -'a'}},
    {"Shift+a",
     true,
     {{true, 50, SDLK_LSHIFT, shift, 0},
      {true, 38, 'a', shift, 'A'},
      {false, 50, SDLK_LSHIFT, 0, 0},
      {false, 38, 'a', 0, 0}},
     {key_lshift, 'A', -key_lshift, -'a'}},
    {"szőlőx and BackSpace",
     true,
     {{true, 39, 's', 0, 's'},
      {false, 39, 's', 0, 0},
      {true, 29, 'z', 0, 'z'},
      {false, 29, 'z', 0, 0},
      {true, 34, 245, 0, 0x151},
      {false, 34, 245, 0, 0},
      {true, 46, 'l', 0, 'l'},
      {false, 46, 'l', 0, 0},
      {true, 34, 245, 0, 0x151},
      {false, 34, 245, 0, 0},
      {true, 53, 'x', 0, 'x'},
      {false, 53, 'x', 0, 0},
      {true, 22, SDLK_BACKSPACE, 0, 8},
      {false, 22, SDLK_BACKSPACE, 0, 0}},
     {'s', -'s', 'z', -'z', 0xF5, -245, 'l', -'l', 0xF5, -245, 'x', -'x', key_backspace, -key_backspace}},
    {"Shift+ő",
     true,
     {{true, 50, SDLK_LSHIFT, shift, 0},
      {true, 34, 245, shift, 0x150},
      {false, 50, SDLK_LSHIFT, 0, 0},
      {false, 34, 245, 0, 0}},
     {key_lshift, 0xD5, -key_lshift, -245}},
    // SDL 1.2.15 takes a release and a press of one key within a few
    // milliseconds for key repeat and keeps one pair; over SDL2 all come.
    {"a six times at once",
     true,
     {{true, 38, 'a', 0, 'a'},
      {false, 38, 'a', 0, 0},
      {true, 38, 'a', 0, 'a'},
      {false, 38, 'a', 0, 0},
      {true, 38, 'a', 0, 'a'},
      {false, 38, 'a', 0, 0},
      {true, 38, 'a', 0, 'a'},
      {false, 38, 'a', 0, 0},
      {true, 38, 'a', 0, 'a'},
      {false, 38, 'a', 0, 0},
      {true, 38, 'a', 0, 'a'},
      {false, 38, 'a', 0, 0}},
     {'a', -'a', 'a', -'a', 'a', -'a', 'a', -'a', 'a', -'a', 'a', -'a'}},
    {"ő four times at once",
     true,
     {{true, 34, 245, 0, 0x151},
      {false, 34, 245, 0, 0},
      {true, 34, 245, 0, 0x151},
      {false, 34, 245, 0, 0},
      {true, 34, 245, 0, 0x151},
      {false, 34, 245, 0, 0},
      {true, 34, 245, 0, 0x151},
      {false, 34, 245, 0, 0}},
     {0xF5, -245, 0xF5, -245, 0xF5, -245, 0xF5, -245}},
    {"Ctrl+a",
     false,
     {{true, 37, SDLK_LCTRL, 0, 0}, {true, 38, 'a', ctrl, 1}, {false, 37, SDLK_LCTRL, 0, 0}, {false, 38, 'a', 0, 0}},
     {key_lctrl, 1, -key_lctrl, -'a'}},
    {"Ctrl+a",
     true,
     {{true, 37, SDLK_LCTRL, ctrl, 0},
      {true, 38, 'a', ctrl, 'a'},
      {false, 37, SDLK_LCTRL, 0, 0},
      {false, 38, 'a', 0, 0}},
     {key_lctrl, 1, -key_lctrl, -'a'}},
    {"Ctrl+Enter keeps Enter",
     true,
     {{true, 37, SDLK_LCTRL, ctrl, 0},
      {true, 36, SDLK_RETURN, ctrl, 13},
      {false, 37, SDLK_LCTRL, 0, 0},
      {false, 36, SDLK_RETURN, 0, 0}},
     {key_lctrl, key_enter, -key_lctrl, -key_enter}},
    {"Ctrl+ő",
     false,
     {{true, 37, SDLK_LCTRL, 0, 0},
      {true, 34, 245, ctrl, 0x151},
      {false, 37, SDLK_LCTRL, 0, 0},
      {false, 34, 245, 0, 0}},
     {key_lctrl, 0xF5, -key_lctrl, -245}},
    // No character, and 245 would read as a byte.
    {"Ctrl+ő",
     true,
     {{true, 37, SDLK_LCTRL, ctrl, 0}, {true, 34, 245, ctrl, 0}, {false, 37, SDLK_LCTRL, 0, 0}, {false, 34, 245, 0, 0}},
     {key_lctrl, -key_lctrl}},
    {"AltGr+q, a backslash",
     true,
     {{true, 0, SDLK_RALT, altgr2, 0},
      {true, 24, 'q', altgr2, '\\'},
      {false, 0, SDLK_RALT, 0, 0},
      {false, 24, 'q', 0, 0}},
     {key_ralt, '\\', -key_ralt, -'q'}},
    {"AltGr+u, the euro sign",
     false,
     {{true, 92, SDLK_MODE, 0, 0},
      {true, 30, 'u', altgr12, 0x20AC},
      {false, 92, SDLK_MODE, 0, 0},
      {false, 30, 'u', 0, 0}},
     {SDLK_MODE, 0x80, -SDLK_MODE, -'u'}},
    // Rebuilt as U+2082: any of U+2080 to U+20BF.
    {"AltGr+u, the euro sign",
     true,
     {{true, 0, SDLK_RALT, altgr2, 0},
      {true, 30, 'u', altgr2, 0x2082},
      {false, 0, SDLK_RALT, 0, 0},
      {false, 30, 'u', 0, 0}},
     {key_ralt, -key_ralt}},
    {"trade mark sign", false, {{true, 194, 201, 0, 0x2122}, {false, 194, 201, 0, 0}}, {0x99, -201}},
    {"trade mark sign", true, {{true, 0, 201, 0, 0x2104}, {false, 0, 201, 0, 0}}, {}},
    {"Cyrillic zhe", false, {{true, 195, 214, 0, 0x436}, {false, 195, 214, 0, 0}}, {0x436, -214}},
    {"Cyrillic zhe", true, {{true, 0, 214, 0, 0x436}, {false, 0, 214, 0, 0}}, {0x436, -214}},
    {"n-tilde, which the code page lacks", false, {{true, 196, 241, 0, 0xF1}, {false, 196, 241, 0, 0}}, {}},
    {"n-tilde, which the code page lacks", true, {{true, 0, 241, 0, 0xF1}, {false, 0, 241, 0, 0}}, {}},
    {"dead acute, then e",
     false,
     {{true, 92, SDLK_MODE, 0, 0}, {false, 92, SDLK_MODE, 0, 0}, {true, 0, 0, 0, 0xE9}},
     {SDLK_MODE, -SDLK_MODE, 0xE9}},
    {"dead acute (AltGr+9), then e",
     true,
     {{true, 0, SDLK_RALT, altgr2, 0},
      {true, 18, '9', altgr2, 0},
      {false, 0, SDLK_RALT, 0, 0},
      {false, 18, '9', 0, 0},
      {true, 26, 'e', 0, 0xE9},
      {false, 26, 'e', 0, 0}},
     {key_ralt, -key_ralt, 0xE9, -'e'}},
    // A key whose character comes without a key value (a key code the
    // layout lacks, filled in for the moment by the sender).
    {"o-double-acute without a key value", false, {{true, 8, 0, 0, 0x151}, {false, 8, 0, 0, 0}}, {0xF5}},
};

TEST(TypedText, EachSessionGivesItsCodesOnce) {
    for (const session& s : sessions) {
        SCOPED_TRACE(std::string(s.what) + (s.over_sdl2 ? ", over SDL2" : ", SDL 1.2"));
        detail::key_translator t(s.over_sdl2);
        EXPECT_EQ(through(t, s.recs), s.want);
    }
}

// The wait translates for the SDL it runs on.
TEST(TypedText, TheWaitTranslatesTheLinkedSdlsSessions) {
    int n = 0;
    for (const session& s : sessions) {
        if (s.over_sdl2 != detail::sdl_over_sdl2()) continue;
        SCOPED_TRACE(s.what);
        EXPECT_EQ(through_gin(s.recs), s.want);
        ++n;
    }
    EXPECT_GT(n, 5);
}

// Byte 0x80 + i of Windows-1250 as a code point; 0 where the code page has no character.
constexpr int cp1250[128] = {
    0x20AC, 0,      0x201A, 0,      0x201E, 0x2026, 0x2020, 0x2021, 0,      0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0,      0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Every code point from U+0080 to U+00FF, from a key of its own (whose SDL
// value is the same number) and from a key without a value: a character
// whose code point is its Windows-1250 byte gives that byte, and so does a
// control whose number is a byte the code page leaves undefined; every
// other one, controls included, gives neither a press nor a release, so
// nothing reaches a text box as another character's byte.
TEST(CodePage, EveryCodePointBelow0x100IsItselfOrNothing) {
    int own = 0;
    for (int u = 0x80; u <= 0xFF; ++u) {
        SCOPED_TRACE(hex(u));
        const bool itself = cp1250[u - 0x80] == u || cp1250[u - 0x80] == 0;
        own += itself;
        using codes = std::vector<int>;
        const codes pair_wanted = itself ? codes{u, -u} : codes{};
        const codes session_wanted = itself ? codes{u, -u, u} : codes{};
        const Uint16 ch = static_cast<Uint16>(u);
        const std::vector<int> with_value =
            through_gin({{true, 8, u, 0, ch}, {false, 8, u, 0, 0}, {true, 8, 0, 0, ch}, {false, 8, 0, 0, 0}});
        EXPECT_EQ(with_value, session_wanted);
        for (const bool over_sdl2 : {false, true}) {
            detail::key_translator t(over_sdl2);
            EXPECT_EQ(through(t, {{true, 8, u, 0, ch}, {false, 8, u, 0, 0}}), pair_wanted);
        }
    }
    EXPECT_EQ(own, 49 + 5) << "á é í ó ö ú ü and the other code points equal to their byte, and five controls";
}

// The other way round: each character of the code page gives its byte.
TEST(CodePage, EveryCharacterOfTheCodePageGivesItsByte) {
    int pairs = 0;
    for (int b = 0x80; b <= 0xFF; ++b) {
        const int u = cp1250[b - 0x80];
        if (u == 0) continue;
        pairs += u != b;
        SCOPED_TRACE("byte of " + hex(u));
        EXPECT_EQ(through_gin({{true, 0, 0, 0, static_cast<Uint16>(u)}}), std::vector<int>{b});
        detail::key_translator sdl12(false);
        EXPECT_EQ(through(sdl12, {{true, 0, 0, 0, static_cast<Uint16>(u)}}), std::vector<int>{b});
    }
    EXPECT_EQ(pairs, 74);
}

// A key of no character whose SDL value would read as a byte (SDL's values
// 160 to 255 come from the window system's key names, not from
// Windows-1250: 185 is the key of š, but byte 0xB9 is ą) gives no press
// and no release; its next press with a character counts again.
TEST(KeyValues, NoCharacterAndAByteForAValueGivesNothing) {
    EXPECT_EQ(
        through_gin({{true, 0, 185, 0, 0}, {false, 0, 185, 0, 0}, {true, 0, 185, 0, 0x161}, {false, 0, 185, 0, 0}}),
        (std::vector<int>{0x9A, -185}));
    // a release that never came does not swallow a later one
    EXPECT_EQ(through_gin({{true, 0, 241, 0, 0xF1}, {true, 0, 241, 0, 0x144}, {false, 0, 241, 0, 0}}),
              (std::vector<int>{0xF1, -241}));
    EXPECT_EQ(through_gin({{true, 0, SDLK_PRINT, 0, 0}, {false, 0, SDLK_PRINT, 0, 0}}),
              (std::vector<int>{SDLK_PRINT, -SDLK_PRINT}));
}

// Over SDL2 a number from U+0800 whose two lowest groups of six bits are
// equal may be a rebuilt character; one whose groups differ came whole.
TEST(KeyValues, OverSdl2OnlyNumbersThatCameWholeCount) {
    struct row {
        Uint16 unicode;
        int sdl12, over_sdl2;
    } rows[] = {
        {0x20AC, 0x80, 0x80},                                // whole: 0x2C and 0x02
        {0x2082, 0x2082, 0},                                 // U+2080 to U+20BF rebuilt, or U+2082 itself
        {0x2000, 0x2000, 0},                                 // the dashes and quotation marks, rebuilt
        {0x0416, 0x0416, 0x0416},                            // below U+0800 nothing is rebuilt
        {0x07FF, 0x07FF, 0x07FF}, {0x0800, 0x0800, 0x0800},  // whole: 0x00 and 0x20
        {0x0820, 0x0820, 0},                                 // U+0800 rebuilt, or U+0820 itself
        {0x3042, 0x3042, 0x3042},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(hex(r.unicode));
        for (const bool over_sdl2 : {false, true}) {
            detail::key_translator t(over_sdl2);
            const int want = over_sdl2 ? r.over_sdl2 : r.sdl12;
            EXPECT_EQ(through(t, {{true, 0, 0, 0, r.unicode}}), (want ? std::vector<int>{want} : std::vector<int>{}));
        }
    }
}

// ---- Over SDL2, with SDL2's own records ----------------------------------

// A keyboard map of the Hungarian layout, as much of it as the sessions
// below use: X's key codes, SDL 1.2's key value of each, what Ctrl makes.
class hungarian_map final : public detail::keyboard_map {
public:
    int key_value(int key) const override {
        switch (key) {
            case 12:
                return '3';
            case 17:
                return '8';
            case 18:
                return '9';
            case 24:
                return 'q';
            case 26:
                return 'e';
            case 30:
                return 'u';
            case 34:
                return 245;
            case 36:
                return SDLK_RETURN;
            case 38:
                return 'a';
            default:
                return -1;
        }
    }
    int control_char(int key, int) const override {
        switch (key) {
            case 12:
                return 27;
            case 17:
                return 127;
            case 38:
                return 1;
            case 18:
            case 34:
                return -1;  // a dead key, and a letter Ctrl leaves alone
            default:
                return -2;
        }
    }
    bool right_alt_is_level3() const override { return true; }
};

// What SDL2 saw, in its order: a key (press or release) or a text.
struct sdl2_rec {
    bool down;
    int scancode;  // 0 for a text
    int mod;
    const char* text = nullptr;
};

struct sdl2_session {
    const char* what;
    std::vector<sdl2_rec> sdl2;
    std::vector<rec> recs;  // SDL 1.2's records made of them
    std::vector<int> want;
    int pushed = 0;  // presses of no key that the watch pushes for texts
};

// SDL2's scan codes of the keys used; SDL 1.2 over SDL2 gives X's key codes.
constexpr int s_a = 4, s_e = 8, s_q = 20, s_u = 24, s_3 = 32, s_8 = 37, s_9 = 38, s_enter = 40, s_lctrl = 224,
              s_lshift = 225, s_ralt = 230, s_menu = 101, s_odouble = 46;

const std::vector<sdl2_session> sdl2_sessions = {
    {"AltGr+u, the euro sign",
     {{true, s_ralt, altgr2},
      {true, s_u, altgr2},
      {true, 0, altgr2, "\xE2\x82\xAC"},
      {false, s_ralt, 0},
      {false, s_u, 0}},
     {{true, 108, SDLK_RALT, altgr2, 0},
      {true, 30, 'u', altgr2, 0x2082},
      {false, 108, SDLK_RALT, 0, 0},
      {false, 30, 'u', 0, 0}},
     {SDLK_MODE, 0x80, -SDLK_MODE, -'u'}},
    {"AltGr+q, a backslash",
     {{true, s_ralt, altgr2}, {true, s_q, altgr2}, {true, 0, altgr2, "\\"}, {false, s_q, 0}, {false, s_ralt, 0}},
     {{true, 108, SDLK_RALT, altgr2, 0},
      {true, 24, 'q', altgr2, '\\'},
      {false, 24, 'q', 0, 0},
      {false, 108, SDLK_RALT, 0, 0}},
     {SDLK_MODE, '\\', -'q', -SDLK_MODE}},
    {"Shift+Enter",
     {{true, s_lshift, shift}, {true, s_enter, shift}, {false, s_enter, shift}, {false, s_lshift, 0}},
     {{true, 50, SDLK_LSHIFT, shift, 0},
      {true, 36, SDLK_RETURN, shift, '\n'},
      {false, 36, SDLK_RETURN, shift, 0},
      {false, 50, SDLK_LSHIFT, 0, 0}},
     {key_lshift, key_enter, -key_enter, -key_lshift}},
    {"Ctrl+3 and Ctrl+8",
     {{true, s_lctrl, ctrl},
      {true, s_3, ctrl},
      {false, s_3, ctrl},
      {true, s_8, ctrl},
      {false, s_8, ctrl},
      {false, s_lctrl, 0}},
     {{true, 37, SDLK_LCTRL, ctrl, 0},
      {true, 12, '3', ctrl, '3'},
      {false, 12, '3', ctrl, 0},
      {true, 17, '8', ctrl, '8'},
      {false, 17, '8', ctrl, 0},
      {false, 37, SDLK_LCTRL, 0, 0}},
     {key_lctrl, 27, -'3', 127, -'8', -key_lctrl}},
    {"Ctrl+a and Ctrl+ő",
     {{true, s_lctrl, ctrl},
      {true, s_a, ctrl},
      {false, s_a, ctrl},
      {true, s_odouble, ctrl},
      {true, 0, ctrl, "\xC5\x91"},
      {false, s_odouble, ctrl},
      {false, s_lctrl, 0}},
     {{true, 37, SDLK_LCTRL, ctrl, 0},
      {true, 38, 'a', ctrl, 'a'},
      {false, 38, 'a', ctrl, 0},
      {true, 34, 245, ctrl, 0x151},
      {false, 34, 245, ctrl, 0},
      {false, 37, SDLK_LCTRL, 0, 0}},
     {key_lctrl, 1, -'a', 0xF5, -245, -key_lctrl}},
    // The dead key's press and release give nothing, and neither does the
    // release of the key that ended it.
    {"dead acute (AltGr+9), then e",
     {{true, s_ralt, altgr2},
      {true, s_9, altgr2},
      {false, s_9, altgr2},
      {false, s_ralt, 0},
      {true, s_e, 0},
      {true, 0, 0, "\xC3\xA9"},
      {false, s_e, 0}},
     {{true, 108, SDLK_RALT, altgr2, 0},
      {true, 18, '9', altgr2, 0},
      {false, 18, '9', altgr2, 0},
      {false, 108, SDLK_RALT, 0, 0},
      {true, 26, 'e', 0, 0xE9},
      {false, 26, 'e', 0, 0}},
     {SDLK_MODE, -SDLK_MODE, 0xE9}},
    // An en dash that xdotool typed on a key code it mapped for the moment:
    // SDL2 knows no key there and gives only the text, for which SDL 1.2
    // over SDL2 makes no record; the watch pushes a press of no key.
    {"an en dash from no key", {{true, 0, 0, "\xE2\x80\x93"}}, {{true, 0, 0, 0, 0}}, {0x96}, 1},
    {"two characters in one text",
     {{true, s_a, 0}, {true, 0, 0, "a\xE2\x80\x94"}, {false, s_a, 0}},
     {{true, 38, 'a', 0, 'a'}, {true, 0, 0, 0, 0}, {false, 38, 'a', 0, 0}},
     {'a', 0x97, -'a'},
     1},
    {"a character beyond U+FFFF", {{true, 0, 0, "\xF0\x9F\x98\x80"}}, {{true, 0, 0, 0, 0}}, {}, 1},
    {"the menu key",
     {{true, s_menu, 0}, {false, s_menu, 0}},
     {{true, 0, 0, 0, 0}, {false, 0, 0, 0, 0}},
     {key_menu, -key_menu}},
    {"the Windows key",
     {{true, 227, KMOD_LMETA}, {false, 227, 0}},
     {{true, 133, SDLK_LMETA, KMOD_LMETA, 0}, {false, 133, SDLK_LMETA, 0, 0}},
     {key_lwin, -key_lwin}},
    // SDL 1.2.15 gives a lock key's press when the lock goes on and its
    // release when it goes off; over SDL2 every press and release come.
    {"Caps Lock on, a, Caps Lock off",
     {{true, 57, KMOD_CAPS},
      {false, 57, KMOD_CAPS},
      {true, s_a, KMOD_CAPS},
      {true, 0, KMOD_CAPS, "A"},
      {false, s_a, KMOD_CAPS},
      {true, 57, 0},
      {false, 57, 0}},
     {{true, 66, SDLK_CAPSLOCK, KMOD_CAPS, 0},
      {false, 66, SDLK_CAPSLOCK, KMOD_CAPS, 0},
      {true, 38, 'a', KMOD_CAPS, 'A'},
      {false, 38, 'a', KMOD_CAPS, 0},
      {true, 66, SDLK_CAPSLOCK, 0, 0},
      {false, 66, SDLK_CAPSLOCK, 0, 0}},
     {key_capsl, 'A', -'a', -key_capsl}},
    // A record that SDL2 did not make (a program's own) is read as it stands.
    {"a record of the program's own among SDL2's",
     {{true, s_u, altgr2}, {true, 0, altgr2, "\xE2\x82\xAC"}, {false, s_u, 0}},
     {{true, 0, 0, 0, 0x151}, {true, 30, 'u', altgr2, 0x2082}, {false, 30, 'u', 0, 0}},
     {0xF5, 0x80, -'u'}},
};

TEST(TypedText, OverSdl2SdlsOwnRecordsGiveSdl1215sCodes) {
    const hungarian_map map;
    for (const sdl2_session& s : sdl2_sessions) {
        SCOPED_TRACE(s.what);
        detail::sdl2_keys sdl2;
        int pushed = 0;
        for (const sdl2_rec& r : s.sdl2)
            if (r.text)
                pushed += sdl2.text_event(r.text, r.mod);
            else
                sdl2.key_event(r.down, r.scancode, r.mod, false);
        EXPECT_EQ(pushed, s.pushed) << "presses the watch pushes";
        detail::key_translator t(true, &sdl2, &map);
        EXPECT_EQ(through(t, s.recs), s.want);
    }
}

// A held key's repeats are SDL2's alone: SDL 1.2.15 gives one press, and
// the repeat's text is not taken for the next key's.
TEST(TypedText, OverSdl2ARepeatsTextBelongsToNoKey) {
    const hungarian_map map;
    detail::sdl2_keys sdl2;
    sdl2.key_event(true, s_u, altgr2, false);
    EXPECT_EQ(sdl2.text_event("\xE2\x82\xAC", altgr2), 0);
    sdl2.key_event(true, s_u, altgr2, true);
    EXPECT_EQ(sdl2.text_event("\xE2\x82\xAC", altgr2), 0);
    sdl2.key_event(false, s_u, 0, false);
    detail::key_translator t(true, &sdl2, &map);
    EXPECT_EQ(through(t, {{true, 30, 'u', altgr2, 0x2082}, {false, 30, 'u', 0, 0}}), (std::vector<int>{0x80, -'u'}));
}

}  // namespace

// Windows sends AltGr as the left Ctrl held with the right Alt, and SDL
// 1.2.15 there passes both on. The translation for such a system reads the
// pair back as AltGr: the right Alt's press is SDLK_MODE, as on X11, and a
// letter typed with it carries mod_altgr, never mod_ctrl, while a real Ctrl
// and a right Alt with no Ctrl stay what they are.
TEST(KeyModifiers, AltGrSentAsCtrlAndAltIsAltGr) {
    constexpr int lctrl = KMOD_LCTRL, ralt = KMOD_RALT, lalt = KMOD_LALT, rctrl = KMOD_RCTRL;
    struct step {
        rec r;
        int code;
        int modifiers;
    };
    struct session {
        const char* what;
        std::vector<step> steps;
    };
    const std::vector<session> sessions = {
        {"AltGr+V types @ (hu)",
         {{{true, 0x1D, SDLK_LCTRL, 0, 0}, key_lctrl, mod_ctrl},
          {{true, 0x38, SDLK_RALT, lctrl, 0}, SDLK_MODE, mod_altgr},
          {{true, 0x2F, 'v', lctrl | ralt, '@'}, '@', mod_altgr},
          {{false, 0x2F, 'v', lctrl | ralt, 0}, -'v', mod_altgr},
          {{false, 0x38, SDLK_RALT, lctrl | ralt, 0}, -SDLK_MODE, mod_altgr},
          {{false, 0x1D, SDLK_LCTRL, lctrl, 0}, -key_lctrl, mod_ctrl}}},
        {"AltGr with the right Ctrl held keeps Ctrl",
         {{{true, 0x1D, SDLK_RCTRL, 0, 0}, key_rctrl, mod_ctrl},
          {{true, 0x1D, SDLK_LCTRL, rctrl, 0}, key_lctrl, mod_ctrl},
          {{true, 0x38, SDLK_RALT, rctrl | lctrl, 0}, SDLK_MODE, mod_altgr | mod_ctrl}}},
        {"Ctrl+Alt on the left stays Ctrl+Alt",
         {{{true, 0x1D, SDLK_LCTRL, 0, 0}, key_lctrl, mod_ctrl},
          {{true, 0x38, SDLK_LALT, lctrl, 0}, key_lalt, mod_ctrl | mod_alt},
          {{true, 0x1F, 's', lctrl | lalt, 0}, 's', mod_ctrl | mod_alt}}},
        {"a right Alt with no Ctrl (a layout without AltGr) is Alt",
         {{{true, 0x38, SDLK_RALT, 0, 0}, key_ralt, mod_alt},
          {{true, 0x2D, 'x', ralt, 'x'}, 'x', mod_alt},
          {{false, 0x38, SDLK_RALT, ralt, 0}, -key_ralt, mod_alt}}},
    };
    for (const session& s : sessions) {
        detail::key_translator t(false, nullptr, nullptr, true);
        for (std::size_t i = 0; i < s.steps.size(); ++i) {
            const step& st = s.steps[i];
            const SDL_Event e = sdl_event(st.r);
            EXPECT_EQ(t.code(e.key), st.code) << s.what << ", record " << i;
            EXPECT_EQ(t.modifiers(), st.modifiers) << s.what << ", record " << i;
        }
    }
    // Without the option the same records are Ctrl and Alt, as X11 gives them.
    detail::key_translator plain(false);
    plain.code(sdl_event({true, 0x38, SDLK_RALT, lctrl, 0}).key);
    EXPECT_EQ(plain.modifiers(), mod_ctrl | mod_alt);
}
