// The toolkit's character set, Windows-1250, against UTF-8: what the
// TrueType path needs beside the public conversions in graphics.hpp.
#pragma once

#include <string>

namespace genv::detail {

// Whether a TrueType font takes s as Windows-1250 bytes, which must become
// UTF-8 first: s has a byte from 0x80 up and is not valid UTF-8. Pure ASCII
// and valid UTF-8 go to SDL_ttf as they are.
bool ttf_converts(const std::string& s);

}  // namespace genv::detail
