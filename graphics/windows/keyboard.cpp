// The keyboard on Windows: SDL 1.2.15 gives each key's character from
// ToUnicode, so SDL's records are all the translation needs; only AltGr,
// which Windows sends as the left Ctrl with the right Alt, is read back.
#include "keys.hpp"
#include "platform.hpp"

namespace genv::detail {

void watch_sdl2_keys() {}

key_translator& linked_translator() {
    static key_translator translate(sdl_over_sdl2(), nullptr, nullptr, true);
    return translate;
}

}  // namespace genv::detail
