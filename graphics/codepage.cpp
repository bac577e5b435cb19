// Windows-1250 and UTF-8. Text in the toolkit is one byte a character in
// Windows-1250: the built-in font draws those bytes and typed characters
// arrive as them. UTF-8 is what SDL_ttf and most program sources speak.
#include "codepage.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

#include "graphics.hpp"

namespace genv {
namespace {

// The character of each byte from 0x80 up. The five bytes the code page
// leaves unassigned (0x81 0x83 0x88 0x90 0x98) stand for the controls of
// their own numbers, as the key translation takes them.
// clang-format off
constexpr std::array<char32_t, 128> upper_half = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 0x98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // 0xA0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // 0xA8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // 0xB8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // 0xC0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // 0xC8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // 0xD0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // 0xD8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // 0xE0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // 0xE8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // 0xF0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // 0xF8
};
// clang-format on

struct back {
    char32_t code;
    unsigned char byte;
};

// The same pairs sorted by character, for the way back.
constexpr std::array<back, 128> make_backs() {
    std::array<back, 128> b{};
    for (std::size_t i = 0; i < 128; ++i) b[i] = {upper_half[i], static_cast<unsigned char>(0x80 + i)};
    for (std::size_t i = 1; i < b.size(); ++i)
        for (std::size_t j = i; j > 0 && b[j - 1].code > b[j].code; --j) {
            const back t = b[j];
            b[j] = b[j - 1];
            b[j - 1] = t;
        }
    return b;
}

constexpr std::array<back, 128> backs = make_backs();

constexpr bool distinct(const std::array<back, 128>& b) {
    for (std::size_t i = 1; i < b.size(); ++i)
        if (b[i - 1].code == b[i].code) return false;
    return true;
}
static_assert(distinct(backs), "every byte has a character of its own");

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Every character of the code page lies below U+10000.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

constexpr char32_t invalid = 0xFFFFFFFF;

// Reads one character of UTF-8 at s[i] and moves i past it. A sequence
// that is not well-formed gives `invalid` and moves i past its longest
// start that could have begun a character (at least one byte), so that
// each broken piece counts once and the next character is read whole.
// Well-formed means the shortest form, no surrogate halves, nothing past
// U+10FFFF.
char32_t decode(const std::string& s, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(s[i++]);
    if (lead < 0x80) return lead;
    int more;
    char32_t c;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        c = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        c = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        return invalid;
    }
    for (int k = 0; k < more; ++k) {
        if (i >= s.size()) return invalid;
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < (k == 0 ? lo : 0x80) || b > (k == 0 ? hi : 0xBF)) return invalid;
        c = (c << 6) | (b & 0x3F);
        ++i;
    }
    return c;
}

// The byte of character c, or '?' when the code page lacks it.
char to_byte(char32_t c) {
    if (c < 0x80) return static_cast<char>(c);
    const back* end = backs.data() + backs.size();
    const back* at = std::lower_bound(backs.data(), end, c, [](const back& b, char32_t v) { return b.code < v; });
    return at != end && at->code == c ? static_cast<char>(at->byte) : '?';
}

}  // namespace

std::string to_utf8(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (const char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            out += ch;
        else
            append_utf8(out, upper_half[b - 0x80]);
    }
    return out;
}

std::string from_utf8(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const char32_t c = decode(s, i);
        out += c == invalid ? '?' : to_byte(c);
    }
    return out;
}

// Text with no byte from 0x80 up is the same in both; text that is valid
// UTF-8 with a character beyond ASCII is taken as UTF-8, since Windows-1250
// text seldom forms such sequences by chance (a capital letter followed by
// a symbol, as in "Ă©").
bool detail::ttf_converts(const std::string& s) {
    for (std::size_t i = 0; i < s.size();)
        if (decode(s, i) == invalid) return true;
    return false;
}

std::string as_utf8(const std::string& s) { return detail::ttf_converts(s) ? to_utf8(s) : s; }

}  // namespace genv
