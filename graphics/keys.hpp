// Key translation, from SDL's key record to the event's key code.
#pragma once

#include <SDL.h>

namespace genv::detail {

// The key code of a key press or release: a special key's own code, the
// typed character (Windows-1250 where the code page has it), or SDL's key
// value; negated for a release, 0 for a key that gives no event.
int key_code(const SDL_KeyboardEvent& k);

}  // namespace genv::detail
