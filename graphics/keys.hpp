// Key translation, from SDL's key records to the event's key codes.
#pragma once

#include <SDL.h>

namespace genv::detail {

// Translates the key records of one SDL, in the order they arrive, into
// key codes: a special key's own code, the typed character (its
// Windows-1250 byte where the code page has it, its code point where the
// code page lacks it and the code point cannot be taken for a byte), or
// SDL's key value; negated for a release, 0 for a record that gives no event.
//
// A character that would read as another character's byte, and a key of
// no character whose SDL value would, give no event, and neither does the
// release of that key: the translator remembers which presses it dropped.
class key_translator {
public:
    // over_sdl2: the SDL 1.2 API over SDL2, which differs from SDL 1.2 in
    // three ways that the translation allows for: Ctrl with a letter gives the
    // letter, not the control character; a dead key gives a press of its
    // key with no character; and a character from U+0800 up is rebuilt from
    // its UTF-8 with the second byte in place of the later ones, so that it
    // cannot be told from 63 others.
    explicit key_translator(bool over_sdl2);
    int code(const SDL_KeyboardEvent& k);

private:
    bool over_sdl2_;
    bool dropped_[SDLK_LAST] = {};
};

// Whether the linked SDL is the SDL 1.2 API over SDL2 (it calls itself 1.2.50 or later).
bool sdl_over_sdl2();

// The translation the wait uses, for the linked SDL.
int key_code(const SDL_KeyboardEvent& k);

}  // namespace genv::detail
