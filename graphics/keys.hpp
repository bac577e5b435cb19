// Key translation, from SDL's key records to the event's key codes.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <mutex>

namespace genv::detail {

// What the window system says about a key, by its key code there (the
// scan code of SDL's record). SDL 1.2.15 reads the X server's keyboard
// map; the SDL 1.2 API over SDL2 hides it, so the translation asks here.
class keyboard_map {
public:
    // SDL 1.2's key value for the key: the low byte of its first key
    // symbol where that symbol is a character of one of the old 8-bit
    // sets, SDLK_MODE for a level-three or group shift; -1 for any other.
    virtual int key_value(int key) const = 0;
    // The character the key gives with the modifiers `mod` (SDL's), Ctrl
    // among them, where it is ASCII: a control character where Ctrl makes
    // one, 0 for NUL; -1 for none (a dead key, or a character that Ctrl
    // leaves alone, which comes as text), -2 when there is no map to ask.
    virtual int control_char(int key, int mod) const = 0;
    // Whether the right Alt key shifts to the third level (AltGr).
    virtual bool right_alt_is_level3() const = 0;

protected:
    ~keyboard_map() = default;
};

// SDL2's view of the keyboard, as the SDL 1.2 API over SDL2 builds its own
// key records from it: every key press and release (key repeats left out)
// and the text that a press typed, in the order SDL2 made them. Each
// record of SDL 1.2 over SDL2 stems from one of these, in the same order.
class sdl2_keys {
public:
    struct key {
        bool down = false;
        int scancode = 0;  // SDL2's scan code; 0 for a text typed without a key
        int mod = 0;       // the modifiers, the same bits as in SDL 1.2's record
        int text = 0;      // the first character the press typed; 0 for none
    };

    // A press or release from SDL2. `repeat`: a key repeat of a held key.
    void key_event(bool down, int scancode, int mod, bool repeat);
    // The text of one SDL2 text input event, in UTF-8. It belongs to the
    // press before it when no other key record came since; a text of no
    // press (an input method's, or a key that SDL2 does not know) stands on
    // its own. Returns how many presses SDL 1.2 lacks for it: one for each
    // character that no press carries, each with no key (mod `mod`); the
    // caller pushes them, and they take their characters from here in order.
    int text_event(const char* utf8, int mod);
    // Takes the record that SDL 1.2's record `k` stems from; false when
    // none matches (a record pushed by a program, or one from before).
    bool take(const SDL_KeyboardEvent& k, key* out);
    // Forgets every record (SDL stopped, or SDL2 could not be found).
    void clear();

private:
    static constexpr unsigned capacity = 1024;  // a power of two
    static constexpr unsigned look_ahead = 16;  // records taken past, at most, to find a match
    std::mutex lock_;
    key ring_[capacity];
    std::uint32_t head_ = 0, tail_ = 0;
    bool press_open_ = false;    // the newest record is a press that may still get its text
    bool after_repeat_ = false;  // the newest key event was a key repeat
};

// Translates the key records of one SDL, in the order they arrive, into
// key codes: a special key's own code, the typed character (its
// Windows-1250 byte where the code page has it, its code point where the
// code page lacks it and the code point cannot be taken for a byte), or
// SDL's key value; negated for a release, 0 for a record that gives no event.
// A key gives the same code under either SDL, SDL 1.2.15's.
//
// A character that would read as another character's byte, and a key of
// no character whose SDL value would, give no event, and neither does the
// release of that key: the translator remembers which presses it dropped.
// Characters beyond U+FFFF give no event (the code of a character stays
// below the special keys).
class key_translator {
public:
    // over_sdl2: the SDL 1.2 API over SDL2, which differs from SDL 1.2 in
    // its records: Ctrl with a key gives the key's unshifted character, not
    // the control character or the shifted one; Shift+Enter gives a line
    // feed; a dead key gives a press of its key with no character; a
    // character from U+0800 up is rebuilt from its UTF-8 with the second
    // byte in place of the later ones, so that it cannot be told from 63
    // others; a text typed without a key is lost; the lock keys give a press
    // and a release each time; the Windows keys, the menu key and AltGr have
    // other key values. With the records of `sdl2` and the keyboard map
    // `keys` (either may be null) the translation gives SDL 1.2.15's codes.
    //
    // altgr_as_ctrl_alt: the system sends AltGr as the left Ctrl held with
    // the right Alt (Windows does, on every layout with an AltGr key). The
    // right Alt pressed while the left Ctrl is down is then SDLK_MODE, as
    // SDL 1.2.15 on X11 reports AltGr, and the modifiers held with it say
    // mod_altgr rather than mod_ctrl and mod_alt, so that AltGr with a
    // letter is never taken for a Ctrl shortcut.
    key_translator(bool over_sdl2, sdl2_keys* sdl2 = nullptr, const keyboard_map* keys = nullptr,
                   bool altgr_as_ctrl_alt = false);
    int code(const SDL_KeyboardEvent& k);

    // Of the record code() was last given: the key, as SDL 1.2.15's key
    // value (0 for a record of no key); whether it is a press that may
    // repeat (it gave a code, names a key whose release will come as an
    // event, and is no modifier or lock key); the modifiers held after it
    // (the mod_ bits; a modifier key's press already counts itself, as
    // over SDL2, where SDL 1.2.15 reports the state before it).
    int key() const { return key_; }
    bool repeats() const { return repeats_; }
    int modifiers() const { return modifiers_; }

private:
    int code_over_sdl2(const SDL_KeyboardEvent& k);
    void note(const SDL_KeyboardEvent& k, int sym);

    bool over_sdl2_;
    bool altgr_as_ctrl_alt_;
    bool altgr_down_ = false;  // altgr_as_ctrl_alt: the right Alt went down as AltGr
    sdl2_keys* sdl2_;
    const keyboard_map* keys_;
    bool dead_key_ = false;  // over SDL2: the last press of a key was a dead key
    bool dropped_[SDLK_LAST] = {};
    int key_ = 0;
    bool repeats_ = false;
    int modifiers_ = 0;
};

// Key repeat of the library's own, the same under either SDL: the wait
// asks it when the next repeat is due and sleeps no longer than that. A
// press that repeats gives its code again `delay` ms after it and then
// every `interval` ms, with no release in between, until its key is
// released, another key is pressed, a modifier key is released or the
// window loses the focus. Times are SDL's ticks.
class key_repeat {
public:
    // delay <= 0: no key repeats (a key repeating now stops); an interval
    // below 1 ms counts as 1 ms.
    void set(int delay_ms, int interval_ms);
    // A key record as the translator saw it, with the code it gave.
    void record(const key_translator& t, bool down, int code, Uint32 now);
    void stop() { held_ = false; }
    // Milliseconds until the next repeat: 0 when it is due, -1 when no key repeats.
    int due_in(Uint32 now) const;
    // The code of the repeat due at `now` and its modifiers; 0 when none
    // is due. One that fell behind by more than an interval comes once.
    int take(Uint32 now, int* modifiers);

private:
    int delay_ = 0, interval_ = 1;
    bool held_ = false;
    int key_ = 0, code_ = 0, modifiers_ = 0;
    Uint32 due_ = 0;
};

// Whether the linked SDL is the SDL 1.2 API over SDL2 (it calls itself 1.2.50 or later).
bool sdl_over_sdl2();

}  // namespace genv::detail
