// The toolkit's bytes (Windows-1250) against UTF-8: to_utf8, from_utf8 and
// the rule by which TrueType text is taken as one or the other (as_utf8).
// The system's own converter is the reference for the code page: the C
// library's iconv, or Windows' table of the code page.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <string>

#include "graphics.hpp"

using genv::as_utf8;
using genv::from_utf8;
using genv::to_utf8;

namespace {

// Makes bytes readable in a failed comparison: printable ASCII stays, and the rest becomes an
// escape of two hex digits. The tests pass both sides through it, so the bytes "K\xF6" print as
// K\xF6 and not as a broken character.
std::string shown(const std::string& s) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (const char ch : s) {
        // Without this cast a byte such as 0xF5 would be negative where char is signed, and the
        // shift below would index outside the digits.
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x20 && b < 0x7F) {
            out += ch;
        } else {
            out += "\\x";
            out += digits[b >> 4];
            out += digits[b & 0xF];
        }
    }
    return out;
}

// Declared ahead of its definition because the Windows branch of reference_utf8 calls it.
std::string utf8_of(char32_t c);

// The UTF-8 of one Windows-1250 byte by the system, or "" where it has none.
std::string reference_utf8(unsigned char byte) {
#ifdef _WIN32
    const char in[1] = {static_cast<char>(byte)};
    wchar_t out[2] = {};
    // The length of 1 is passed because the input has no terminator. The flag makes a byte without
    // a character fail instead of being replaced.
    const int n = MultiByteToWideChar(1250, MB_ERR_INVALID_CHARS, in, 1, out, 2);
    // The two failures are kept apart. "no converter" is not empty, so it passes the caller's
    // check for a missing character and then fails the comparison, with the cause in the message.
    if (n == 0) return GetLastError() == ERROR_NO_UNICODE_TRANSLATION ? std::string() : "no converter";
    return n == 1 ? utf8_of(out[0]) : std::string();
#else
    iconv_t cd = iconv_open("UTF-8", "CP1250");
    // iconv_open reports failure as -1 cast to its handle type, not as null.
    if (cd == reinterpret_cast<iconv_t>(-1)) return "no converter";
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    // iconv moves the pointers it is given, so it gets copies. Afterwards op stands just past the
    // last byte written, and out to op is the result.
    char* ip = in;
    char* op = out;
    std::size_t il = 1, ol = sizeof out;
    const bool ok = iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    return ok ? std::string(out, op) : std::string();
#endif
}

// Encodes by plain arithmetic, without the toolkit, so the expected values don't rest on the code
// under test. It writes at most three bytes, which reaches U+FFFF. U+0151 gives 0xC0 | 5 and 0x80
// | 0x11, that is C5 91; U+20AC gives E2 82 AC.
std::string utf8_of(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

bool unassigned(int byte) { return byte == 0x81 || byte == 0x83 || byte == 0x88 || byte == 0x90 || byte == 0x98; }

TEST(Codepage, EveryUpperByteGoesToItsCharacterAndBack) {
    // The counter is an int because an unsigned char could never pass 0xFF, and the loop would not
    // end.
    for (int b = 0x80; b <= 0xFF; ++b) {
        const std::string byte(1, static_cast<char>(b));
        // The code page leaves five bytes unassigned; they stand for the
        // controls of their own numbers, as typed characters give them.
        const std::string want = unassigned(b) ? utf8_of(static_cast<char32_t>(b)) : reference_utf8(b);
        ASSERT_FALSE(want.empty()) << "the system has no character for " << shown(byte);
        EXPECT_EQ(shown(to_utf8(byte)), shown(want)) << "byte " << shown(byte);
        EXPECT_EQ(shown(from_utf8(want)), shown(byte)) << "character " << shown(want);
    }
}

TEST(Codepage, ByteStringsSurviveTheRoundTripWhole) {
    std::string all;
    // The string starts with a NUL, so it is built byte by byte and compared as a std::string,
    // whose length counts.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(from_utf8(to_utf8(all)), all);
    // Each ASCII byte takes one byte in UTF-8 too, so the first 128 bytes of the result line up
    // with the first 128 of the input, though the upper half grows.
    EXPECT_EQ(to_utf8(all).substr(0, 128), all.substr(0, 128)) << "ASCII and the controls stay as they are";
}

// Letters where Windows-1250 and ISO 8859-2 differ, and the typographic
// marks only Windows-1250 has.
TEST(Codepage, CharactersOfTheCodePage) {
    struct Case {
        char32_t code;
        unsigned char byte;
    };
    const Case cases[] = {
        {0x0160, 0x8A}, {0x015A, 0x8C}, {0x0164, 0x8D}, {0x017D, 0x8E}, {0x0179, 0x8F}, {0x0161, 0x9A},
        {0x015B, 0x9C}, {0x0165, 0x9D}, {0x017E, 0x9E}, {0x017A, 0x9F}, {0x0104, 0xA5}, {0x0105, 0xB9},
        {0x013D, 0xBC}, {0x013E, 0xBE}, {0x02C7, 0xA1}, {0x20AC, 0x80}, {0x201E, 0x84}, {0x2013, 0x96},
        {0x2122, 0x99}, {0x0151, 0xF5}, {0x0171, 0xFB}, {0x00E1, 0xE1}, {0x00A0, 0xA0}, {0x00A9, 0xA9},
    };
    for (const Case& c : cases) {
        const std::string byte(1, static_cast<char>(c.byte));
        EXPECT_EQ(shown(to_utf8(byte)), shown(utf8_of(c.code))) << "U+" << std::hex << c.code;
        EXPECT_EQ(shown(from_utf8(utf8_of(c.code))), shown(byte)) << "U+" << std::hex << c.code;
    }
}

// A well-formed character with no byte in the code page gives one question mark, however long it
// is. Broken input gives one mark for a cut sequence that was valid so far (E2 82), but one for
// each byte where the second byte is already ruled out: E0 80 AF gives three.
TEST(Codepage, FromUtf8MarksWhatHasNoByteAndWhatIsBroken) {
    struct Case {
        const char* what;
        std::string utf8;
        std::string bytes;
    };
    // The text with a NUL inside needs its length, since the constructor from a literal stops at
    // the first NUL. Some literals are split in two because a hex escape swallows the hex digits
    // after it: \xE1 followed by "ad" would be read as one number.
    const Case cases[] = {
        {"empty", "", ""},
        {"ASCII", "Hello, world!\n", "Hello, world!\n"},
        {"NUL inside", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"Hungarian", "K\xC3\xB6sz\xC3\xB6n \xC5\x91 \xC5\xB1", "K\xF6sz\xF6n \xF5 \xFB"},
        {"Czech", "\xC5\xA0koda \xC5\xBDi\xC5\xBEkov", "\x8Akoda \x8Ei\x9Ekov"},
        {"n with tilde, not in the code page",
         "Espa\xC3\xB1"
         "a",
         "Espa?a"},
        {"Cyrillic", "\xD0\x96x", "?x"},
        {"beyond U+FFFF, one character",
         "a\xF0\x9F\x98\x80"
         "b",
         "a?b"},
        {"the control U+0080, whose byte is the euro's", "\xC2\x80", "?"},
        {"the control U+0081, unassigned in the code page", "\xC2\x81", "\x81"},
        {"a lone continuation byte",
         "a\x80"
         "b",
         "a?b"},
        {"a Windows-1250 byte among UTF-8",
         "Hozz\xE1"
         "ad",
         "Hozz?ad"},
        {"a sequence cut by the end", "x\xE2\x82", "x?"},
        {"a sequence cut by ASCII",
         "\xE2\x82"
         "X",
         "?X"},
        {"a sequence cut by another lead", "\xE2\xC3\xA1", "?\xE1"},
        {"an overlong slash", "\xC0\xAF", "??"},
        {"an overlong three-byte form", "\xE0\x80\xAF", "???"},
        {"a surrogate half", "\xED\xA0\x80", "???"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"bytes never in UTF-8", "\xFE\xFF", "??"},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(from_utf8(c.utf8)), shown(c.bytes)) << c.what;
}

// TrueType text is UTF-8 when it is valid UTF-8 with a character beyond
// ASCII, and Windows-1250 bytes otherwise.
TEST(Codepage, TrueTypeTakesTextAsUtf8OrAsBytes) {
    struct Case {
        const char* what;
        std::string text;
        bool utf8;
    };
    // The choice is made for the text as a whole: in C3 B6 E1 the last byte is invalid, so the
    // first two count as two Windows-1250 letters as well. C3 A9 can be read both ways, and UTF-8
    // wins.
    const Case cases[] = {
        {"Hungarian in bytes",
         "Hozz\xE1"
         "ad",
         false},
        {"Hungarian in UTF-8",
         "Hozz\xC3\xA1"
         "ad",
         true},
        {"a byte that UTF-8 never starts with", "T\xF6r\xF6l", false},
        {"Czech in bytes", "\x8Akoda", false},
        {"a euro sign in bytes", "10 \x80", false},
        {"a euro sign in UTF-8", "10 \xE2\x82\xAC", true},
        {"UTF-8 followed by a stray byte", "\xC3\xB6\xE1", false},
        {"a UTF-8 sequence cut short", "ab\xC3", false},
        {"a capital and a symbol that happen to be UTF-8", "\xC3\xA9", true},
    };
    for (const Case& c : cases) {
        // Text taken as UTF-8 must come back unchanged; text taken as bytes must equal its full
        // conversion.
        const std::string want = c.utf8 ? c.text : to_utf8(c.text);
        EXPECT_EQ(shown(as_utf8(c.text)), shown(want)) << c.what;
    }
    // Either way gives the same for ASCII.
    EXPECT_EQ(as_utf8(""), "");
    EXPECT_EQ(as_utf8("plain ASCII"), "plain ASCII");
}

}  // namespace
