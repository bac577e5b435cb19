/*
 * Checks a bitmap font that holds one glyph for each of 256 Windows-1250 byte values: which bytes
 * are drawn, which intensities occur, which rows the ink may use and how accents sit on their
 * letters. Tests fetch a glyph through face and examine it with pixel or the ink-row helpers, and
 * many failures print it through picture. A few glyphs are pinned down in full, while the other
 * tests state properties of whole groups of codes, so a redrawn glyph has to keep to the rules of
 * its group. The accent tests share the row bands defined ahead of kMarked, and the shape test
 * takes its band from that table. The font is only read, so the tests can run in any order.
 */
#include "charfaces.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using genv::charfaces;
using genv::glyph;

// The size of a glyph's cell. Eight columns of four bits fill a 32-bit row word exactly, and the
// scans below run over rows 0 to 16 and columns 0 to 7.
constexpr int kRows = 17;
constexpr int kCols = 8;

// Column 0 is the lowest four bits of the row word, so the hex digits run the opposite way to the
// picture. In 0xF00000F0, the lowest row of 'A', columns 1 and 7 give 15 and the others 0. Nothing
// checks the range: col must stay within 0 to 7, as a shift by 32 or more is undefined.
unsigned pixel(const glyph& g, int row, int col) { return (g[row] >> (4 * col)) & 0xFu; }

// Works on whole row words, so ink of any intensity counts, not just 15.
bool is_blank(const glyph& g) {
    for (std::uint32_t word : g)
        if (word != 0) return false;
    return true;
}

// A blank glyph gives -1, which is below every minimum in the metrics table, so a glyph without
// ink fails there.
int top_ink_row(const glyph& g) {
    for (int r = 0; r < kRows; ++r)
        if (g[r] != 0) return r;
    return -1;
}

// Scans upward from row 16, so the first word with ink is the lowest row: 12 for the 'A' spelled
// out below, 15 for '_'. A blank glyph gives -1 here too.
int bottom_ink_row(const glyph& g) {
    for (int r = kRows - 1; r >= 0; --r)
        if (g[r] != 0) return r;
    return -1;
}

// Counts positions whose intensities differ at all; how far apart they are makes no difference to
// the count.
int differing_pixels(const glyph& a, const glyph& b) {
    int n = 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            if (pixel(a, r, c) != pixel(b, r, c)) ++n;
    return n;
}

// The glyph as rows of '.' and '#', so a failure shows what was drawn.
std::string picture(const glyph& g) {
    // The leading newline starts the picture on a line of its own, so its first row lines up with
    // the rest when it is streamed after a message.
    std::string s = "\n";
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            const unsigned v = pixel(g, r, c);
            // '?' stands for an intensity from 1 to 14, which keeps a half-painted pixel visible
            // in the output.
            s += v == 0 ? '.' : v == 15 ? '#' : '?';
        }
        s += '\n';
    }
    return s;
}

// Writes the low eight bits as exactly two digits: for 0xB9 the shift gives 11 and the mask 9,
// hence "0xB9". Higher bits would be dropped, which is enough for byte codes.
std::string hex(int code) {
    const char* digits = "0123456789ABCDEF";
    return std::string("0x") + digits[(code >> 4) & 0xF] + digits[code & 0xF];
}

// The cast keeps the index within 0 to 255 and turns a negative char back into its byte, so -63
// finds 0xC1. Without it a signed char beyond ASCII would index before the table.
const glyph& face(int code) { return charfaces[static_cast<unsigned char>(code)]; }

// Windows-1250 leaves 0x81 0x83 0x88 0x90 0x98 unassigned; 0xA0 is the no-break space.
bool printable(int code) {
    const bool unassigned = code == 0x81 || code == 0x83 || code == 0x88 || code == 0x90 || code == 0x98;
    // 0x7F falls between the two ranges and must be blank like the control bytes. 0xAD does count
    // as printable, so the soft hyphen needs a drawing, and one that differs from '-'.
    return (code >= 0x21 && code <= 0x7E) || (code >= 0x80 && code != 0xA0 && !unassigned);
}

// The letters of Windows-1250 beyond ASCII: all of 0xC0-0xFF but the two
// signs, and these.
bool upper_letter(int code) {
    // Small letters are listed beside capitals, such as 0x9A beside 0x8A, so the function tells
    // letters from signs, not upper case from lower.
    switch (code) {
        case 0x8A:
        case 0x8C:
        case 0x8D:
        case 0x8E:
        case 0x8F:
        case 0x9A:
        case 0x9C:
        case 0x9D:
        case 0x9E:
        case 0x9F:
        case 0xA3:
        case 0xA5:
        case 0xAA:
        case 0xAF:
        case 0xB3:
        case 0xB9:
        case 0xBA:
        case 0xBC:
        case 0xBE:
        case 0xBF:
            return true;
        default:
            // 0xD7 and 0xF7 are the multiplication and division signs, and 0xFF is the dot above,
            // a mark without a letter. There is no upper bound here, so codes have to be at most
            // 255.
            return code >= 0xC0 && code != 0xD7 && code != 0xF7 && code != 0xFF;
    }
}

bool letter_or_digit(int code) {
    return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') ||
           upper_letter(code);
}

TEST(CharfacesExact, GlyphsDrawnRowByRow) {
    struct Case {
        int code;
        glyph rows;
    };
    // The words run from row 0 to row 16. For 'A', 0x000F0000 is the tip in row 4 at column 4, and
    // 0x0FFFFF00 is the crossbar in row 10 over columns 2 to 6.
    const Case cases[] = {
        {'A',
         {0, 0, 0, 0, 0x000F0000, 0x00FFF000, 0x00F0F000, 0x00F0F000, 0x0F000F00, 0x0F000F00, 0x0FFFFF00, 0xFF000FF0,
          0xF00000F0, 0, 0, 0, 0}},
        {'_', {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0}},
    };
    for (const Case& c : cases) {
        // Compares one row at a time, so a failure names the row that differs.
        for (int r = 0; r < kRows; ++r)
            EXPECT_EQ(face(c.code)[r], c.rows[r])
                << "glyph '" << static_cast<char>(c.code) << "' row " << r << picture(face(c.code));
    }
}

TEST(CharfacesCoverage, ControlAndSpaceBytesBlankAndEveryPrintableByteDrawn) {
    for (int code = 0; code < 256; ++code) {
        if (printable(code))
            EXPECT_FALSE(is_blank(face(code))) << hex(code) << " has no glyph";
        else
            EXPECT_TRUE(is_blank(face(code))) << hex(code) << " should be blank" << picture(face(code));
    }
}

TEST(CharfacesCoverage, NoTwoBytesShareAGlyph) {
    for (int a = 0; a < 256; ++a) {
        if (!printable(a)) continue;
        // Starting above a compares each pair once. The bytes that are not printable are left out
        // because they are all blank and would equal one another.
        for (int b = a + 1; b < 256; ++b) {
            if (!printable(b)) continue;
            EXPECT_NE(face(a), face(b)) << hex(a) << " and " << hex(b) << " look the same" << picture(face(a));
        }
    }
}

// Four bits could hold sixteen intensities, but only 0 and 15 may occur. The helpers that treat
// any non-zero value as ink therefore see solid pixels only.
TEST(CharfacesPixels, EveryPixelIsEitherUntouchedOrFullyPainted) {
    for (int code = 0; code < 256; ++code)
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                const unsigned v = pixel(face(code), r, c);
                EXPECT_TRUE(v == 0 || v == 15)
                    << hex(code) << " row " << r << " column " << c << " has intensity " << v;
            }
}

// Row 16 allows no exception, which makes row 15 the lowest that ink can reach. Row 0 may be used
// by at most two codes, and the test does not fix which.
TEST(CharfacesPixels, BottomRowEmptyAndTopRowAlmostNeverUsed) {
    int using_top_row = 0;
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(face(code)[kRows - 1], 0u) << hex(code) << picture(face(code));
        if (face(code)[0] != 0) ++using_top_row;
    }
    EXPECT_LE(using_top_row, 2);
}

// 'A' reaches column 7, so when cells stand side by side only the empty column 0 of the next
// letter keeps the two apart. Signs are exempt: '_' fills all eight columns.
TEST(CharfacesPixels, LettersAndDigitsLeaveTheLeftColumnForSpacing) {
    for (int code = 0; code < 256; ++code) {
        if (!letter_or_digit(code)) continue;
        for (int r = 0; r < kRows; ++r)
            EXPECT_EQ(pixel(face(code), r, 0), 0u) << hex(code) << " row " << r << picture(face(code));
    }
}

// Rows are counted from the top; the baseline is row 13.
TEST(CharfacesMetrics, InkStaysWithinTheRowsOfItsKind) {
    // Both ends of a range are allowed, and equal ends fix the row: a capital has to start in row
    // 4 and end in row 12, the last row above the baseline.
    struct Case {
        const char* what;
        std::vector<int> codes;
        int top_min, top_max;
        int bottom_min, bottom_max;
    };
    const std::string capitals_and_digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string x_height = "acemnorsuvwxz";
    const std::string ascenders = "bdfhkl";
    const std::string descenders = "gjpqy";
    // The string iterators turn each ASCII character into one int code. 'j' is among the
    // descenders, whose top range opens at row 5, while 'i' and 't' have a group of their own
    // because they start above row 7.
    const Case cases[] = {
        {"capital or digit", {capitals_and_digits.begin(), capitals_and_digits.end()}, 4, 4, 12, 12},
        {"x-height letter", {x_height.begin(), x_height.end()}, 7, 7, 12, 12},
        {"letter with ascender", {ascenders.begin(), ascenders.end()}, 4, 4, 12, 12},
        {"dotted letter or t", {'i', 't'}, 5, 6, 12, 12},
        {"letter with descender", {descenders.begin(), descenders.end()}, 5, 7, 13, 15},
        // L and l with stroke or caron, D and d with stroke, d and t with caron, sharp s
        {"tall letter beyond ASCII", {0xA3, 0xBC, 0xD0, 0xB3, 0xBE, 0xEF, 0xF0, 0x9D, 0xDF}, 4, 4, 12, 12},
        {"capital-high sign", {0x80, 0x86, 0x89, 0xA9, 0xAE, 0xB6}, 4, 4, 12, 13},
        {"high quotation mark", {0x91, 0x92, 0x93, 0x94}, 4, 4, 6, 6},
        {"low quotation mark", {0x82, 0x84}, 12, 12, 14, 14},
        {"dash, on the hyphen's row", {'-', 0x96, 0x97}, 9, 9, 9, 9},
        {"angle quotation mark", {0x8B, 0x9B, 0xAB, 0xBB}, 7, 7, 11, 11},
        {"micro sign, with a descender", {0xB5}, 7, 7, 13, 15},
    };
    for (const Case& c : cases) {
        for (int code : c.codes) {
            const int top = top_ink_row(face(code));
            const int bottom = bottom_ink_row(face(code));
            EXPECT_TRUE(top >= c.top_min && top <= c.top_max)
                << c.what << " " << hex(code) << " starts at row " << top << picture(face(code));
            EXPECT_TRUE(bottom >= c.bottom_min && bottom <= c.bottom_max)
                << c.what << " " << hex(code) << " ends at row " << bottom << picture(face(code));
        }
    }
}

// A letter with a mark: outside the mark's rows it is its base letter exactly.
struct Marked {
    // Both mark rows are inclusive. Inside them the glyph may differ from its base freely, even by
    // lacking some of the base's ink; outside them it may not differ at all.
    int code;
    char base;
    const char* name;
    int mark_top, mark_bottom;
};

// Capitals start in row 4, so this band is clear of them. The l acute uses it as well, since 'l'
// also starts in row 4.
constexpr int kCapTop = 1, kCapBottom = 3;      // marks above capitals
// Letters of x-height start in row 7, so a band that ends in row 5 leaves row 6 blank between mark
// and letter. For 'i' the band includes row 5, so ink of its dot there may give way to the accent.
constexpr int kSmallTop = 3, kSmallBottom = 5;  // marks above x-height letters
// The base letters used with this band end in row 12 and row 16 must stay empty, so a mark below
// has just these three rows.
constexpr int kBelowTop = 13, kBelowBottom = 15;

// Three tests read this table, and the shape test looks its codes up here, so each code it lists
// needs an entry. The d and t with caron, 0xEF and 0x9D, have none: they must start in row 4, so
// no band above the letter holds their mark.
const Marked kMarked[] = {
    {0xC1, 'A', "A acute", kCapTop, kCapBottom},
    {0xC9, 'E', "E acute", kCapTop, kCapBottom},
    {0xCD, 'I', "I acute", kCapTop, kCapBottom},
    {0xD3, 'O', "O acute", kCapTop, kCapBottom},
    {0xD6, 'O', "O diaeresis", kCapTop, kCapBottom},
    {0xD5, 'O', "O double acute", kCapTop, kCapBottom},
    {0xDA, 'U', "U acute", kCapTop, kCapBottom},
    {0xDC, 'U', "U diaeresis", kCapTop, kCapBottom},
    {0xDB, 'U', "U double acute", kCapTop, kCapBottom},
    {0xE1, 'a', "a acute", kSmallTop, kSmallBottom},
    {0xE9, 'e', "e acute", kSmallTop, kSmallBottom},
    {0xED, 'i', "i acute", kSmallTop, kSmallBottom},
    {0xF3, 'o', "o acute", kSmallTop, kSmallBottom},
    {0xF6, 'o', "o diaeresis", kSmallTop, kSmallBottom},
    {0xF5, 'o', "o double acute", kSmallTop, kSmallBottom},
    {0xFA, 'u', "u acute", kSmallTop, kSmallBottom},
    {0xFC, 'u', "u diaeresis", kSmallTop, kSmallBottom},
    {0xFB, 'u', "u double acute", kSmallTop, kSmallBottom},

    {0xC0, 'R', "R acute", kCapTop, kCapBottom},
    {0xC2, 'A', "A circumflex", kCapTop, kCapBottom},
    {0xC3, 'A', "A breve", kCapTop, kCapBottom},
    {0xC4, 'A', "A diaeresis", kCapTop, kCapBottom},
    {0xC5, 'L', "L acute", kCapTop, kCapBottom},
    {0xC6, 'C', "C acute", kCapTop, kCapBottom},
    {0xC8, 'C', "C caron", kCapTop, kCapBottom},
    {0xCB, 'E', "E diaeresis", kCapTop, kCapBottom},
    {0xCC, 'E', "E caron", kCapTop, kCapBottom},
    {0xCE, 'I', "I circumflex", kCapTop, kCapBottom},
    {0xCF, 'D', "D caron", kCapTop, kCapBottom},
    {0xD1, 'N', "N acute", kCapTop, kCapBottom},
    {0xD2, 'N', "N caron", kCapTop, kCapBottom},
    {0xD4, 'O', "O circumflex", kCapTop, kCapBottom},
    {0xD8, 'R', "R caron", kCapTop, kCapBottom},
    {0xD9, 'U', "U ring", kCapTop, kCapBottom},
    {0xDD, 'Y', "Y acute", kCapTop, kCapBottom},
    {0x8C, 'S', "S acute", kCapTop, kCapBottom},
    {0x8A, 'S', "S caron", kCapTop, kCapBottom},
    {0x8D, 'T', "T caron", kCapTop, kCapBottom},
    {0x8F, 'Z', "Z acute", kCapTop, kCapBottom},
    {0x8E, 'Z', "Z caron", kCapTop, kCapBottom},
    {0xAF, 'Z', "Z dot", kCapTop, kCapBottom},

    {0xE0, 'r', "r acute", kSmallTop, kSmallBottom},
    {0xE2, 'a', "a circumflex", kSmallTop, kSmallBottom},
    {0xE3, 'a', "a breve", kSmallTop, kSmallBottom},
    {0xE4, 'a', "a diaeresis", kSmallTop, kSmallBottom},
    {0xE5, 'l', "l acute", kCapTop, kCapBottom},
    {0xE6, 'c', "c acute", kSmallTop, kSmallBottom},
    {0xE8, 'c', "c caron", kSmallTop, kSmallBottom},
    {0xEB, 'e', "e diaeresis", kSmallTop, kSmallBottom},
    {0xEC, 'e', "e caron", kSmallTop, kSmallBottom},
    {0xEE, 'i', "i circumflex", kSmallTop, kSmallBottom},
    {0xF1, 'n', "n acute", kSmallTop, kSmallBottom},
    {0xF2, 'n', "n caron", kSmallTop, kSmallBottom},
    {0xF4, 'o', "o circumflex", kSmallTop, kSmallBottom},
    {0xF8, 'r', "r caron", kSmallTop, kSmallBottom},
    {0xF9, 'u', "u ring", kSmallTop, kSmallBottom},
    {0xFD, 'y', "y acute", kSmallTop, kSmallBottom},
    {0x9C, 's', "s acute", kSmallTop, kSmallBottom},
    {0x9A, 's', "s caron", kSmallTop, kSmallBottom},
    {0x9F, 'z', "z acute", kSmallTop, kSmallBottom},
    {0x9E, 'z', "z caron", kSmallTop, kSmallBottom},
    {0xBF, 'z', "z dot", kSmallTop, kSmallBottom},

    {0xA5, 'A', "A ogonek", kBelowTop, kBelowBottom},
    {0xCA, 'E', "E ogonek", kBelowTop, kBelowBottom},
    {0xC7, 'C', "C cedilla", kBelowTop, kBelowBottom},
    {0xAA, 'S', "S cedilla", kBelowTop, kBelowBottom},
    {0xDE, 'T', "T cedilla", kBelowTop, kBelowBottom},
    {0xB9, 'a', "a ogonek", kBelowTop, kBelowBottom},
    {0xEA, 'e', "e ogonek", kBelowTop, kBelowBottom},
    {0xE7, 'c', "c cedilla", kBelowTop, kBelowBottom},
    {0xBA, 's', "s cedilla", kBelowTop, kBelowBottom},
    {0xFE, 't', "t cedilla", kBelowTop, kBelowBottom},
};

TEST(CharfacesAccents, MarkedLetterIsItsBaseLetterPlusTheMark) {
    for (const Marked& m : kMarked) {
        const glyph& marked = face(m.code);
        const glyph& base = face(m.base);
        bool mark_drawn = false;
        for (int r = 0; r < kRows; ++r) {
            // One differing row is enough to count as a mark. For A ogonek, rows 0 to 12 and row
            // 16 must equal those of 'A', and at least one of rows 13 to 15 must not.
            if (r >= m.mark_top && r <= m.mark_bottom)
                mark_drawn = mark_drawn || marked[r] != base[r];
            else
                EXPECT_EQ(marked[r], base[r])
                    << m.name << " differs from " << m.base << " in row " << r << picture(marked) << picture(base);
        }
        EXPECT_TRUE(mark_drawn) << m.name << " shows no mark in rows " << m.mark_top << "-" << m.mark_bottom
                                << picture(marked);
    }
}

// Typed letters come as Windows-1250 bytes, and each shows as itself: where
// the code page and Latin-2 part, the letter sits at its Windows-1250 byte
// and wears the same mark as a letter both agree on.
TEST(CharfacesAccents, LettersWhereTheCodePagesPartWearTheirSiblingsMarks) {
    // Whole row words are compared, so the mark must sit in the same columns, not just have the
    // same shape: rows 1 to 3 of 0x8A must equal those of 0xC8. This works because neither base
    // letter has ink of its own in the band. 0xA1 is the caron alone, held to the one on the small
    // c.
    struct Case {
        int code;
        const char* name;
        int sibling;  // the same mark on a letter at the same place in both code pages
        int top, bottom;
    };
    const Case cases[] = {
        {0x8A, "S caron", 0xC8, kCapTop, kCapBottom},     {0x8E, "Z caron", 0xC8, kCapTop, kCapBottom},
        {0x8C, "S acute", 0xC6, kCapTop, kCapBottom},     {0x8F, "Z acute", 0xC6, kCapTop, kCapBottom},
        {0x9A, "s caron", 0xE8, kSmallTop, kSmallBottom}, {0x9E, "z caron", 0xE8, kSmallTop, kSmallBottom},
        {0x9C, "s acute", 0xE6, kSmallTop, kSmallBottom}, {0x9F, "z acute", 0xE6, kSmallTop, kSmallBottom},
        {0xA1, "caron", 0xE8, kSmallTop, kSmallBottom},
    };
    for (const Case& c : cases)
        for (int r = c.top; r <= c.bottom; ++r)
            EXPECT_EQ(face(c.code)[r], face(c.sibling)[r])
                << c.name << " at " << hex(c.code) << " against " << hex(c.sibling) << ", row " << r
                << picture(face(c.code)) << picture(face(c.sibling));
}

// The art of Latin-2's 0xA9 (S caron) and 0xB1 (a ogonek), moved whole to
// their Windows-1250 bytes, where ISO 8859-2 has other letters.
TEST(CharfacesAccents, LettersMovedFromLatin2Exactly) {
    struct Case {
        int code;
        // The adjacent literals join into one string of 17 x 8 = 136 characters, row after row. A
        // missing character would shift all that follow and make the loop read past the last one.
        const char* art;
    };
    const Case cases[] = {
        {0x8A,
         "........"
         "..#..#.."
         "...##..."
         "........"
         "..####.."
         ".#....#."
         ".#......"
         ".#......"
         "..####.."
         "......#."
         "......#."
         ".#....#."
         "..####.."
         "........"
         "........"
         "........"
         "........"},
        {0xB9,
         "........"
         "........"
         "........"
         "........"
         "........"
         "........"
         "........"
         "..####.."
         "......#."
         "..#####."
         ".#....#."
         ".#...##."
         "..###.#."
         "......#."
         ".....#.."
         "......##"
         "........"},
    };
    for (const Case& c : cases) {
        glyph want{};
        // Packs the drawing into row words, its leftmost character into the lowest four bits as
        // pixel expects. Row 1 of 0x8A, "..#..#..", has ink in columns 2 and 5 and becomes
        // 0x00F00F00.
        for (int r = 0; r < kRows; ++r)
            for (int k = 0; k < kCols; ++k)
                if (c.art[r * kCols + k] == '#') want[r] |= 0xFu << (4 * k);
        EXPECT_EQ(face(c.code), want) << hex(c.code) << picture(face(c.code)) << picture(want);
    }
}

TEST(CharfacesAccents, MarksAboveCapitalsReachRowsOneToThreeButNotRowZero) {
    for (const Marked& m : kMarked) {
        // Selects by band rather than by letter, so the l acute is checked along with the
        // capitals.
        if (m.mark_top != kCapTop) continue;
        const int top = top_ink_row(face(m.code));
        EXPECT_TRUE(top >= 1 && top <= 3) << m.name << " starts at row " << top << picture(face(m.code));
    }
}

// Letters told apart only by their marks must not be confused at 1:1 scale:
// each pair differs in at least two pixels.
TEST(CharfacesAccents, HungarianVowelsAreToldApart) {
    // Only glyphs of the same family are compared with each other. A family of four gives six
    // pairs, so each accented form is held against the other accented forms as well as the plain
    // vowel.
    const std::vector<std::vector<int>> families = {
        {'o', 0xF3, 0xF6, 0xF5},
        {'u', 0xFA, 0xFC, 0xFB},
        {'O', 0xD3, 0xD6, 0xD5},
        {'U', 0xDA, 0xDC, 0xDB},
        {'a', 0xE1},
        {'e', 0xE9},
        {'i', 0xED},
        {'A', 0xC1},
        {'E', 0xC9},
        {'I', 0xCD},
    };
    for (const auto& family : families)
        for (std::size_t x = 0; x < family.size(); ++x)
            for (std::size_t y = x + 1; y < family.size(); ++y)
                EXPECT_GE(differing_pixels(face(family[x]), face(family[y])), 2)
                    << hex(family[x]) << " and " << hex(family[y]) << picture(face(family[x]))
                    << picture(face(family[y]));
}

// The separate strokes or dots of a mark: the 8-connected groups of ink in
// rows top..bottom. For each group, whether it slants like an acute (its top
// pixel lies right of its bottom pixel).
std::vector<bool> mark_parts(const glyph& g, int top, int bottom) {
    // Marks pixels already assigned to a group, so that each group is reported once however many
    // pixels it has.
    bool seen[kRows][kCols] = {};
    std::vector<bool> slanted;
    for (int r = top; r <= bottom; ++r)
        for (int c = 0; c < kCols; ++c) {
            if (seen[r][c] || pixel(g, r, c) == 0) continue;
            // The scan goes row by row from the left, so the first unseen pixel lies in its
            // group's top row, at the left end. Row r therefore stays the group's top, while the
            // fill below only moves top_col right and the bottom pixel down or left.
            int top_col = c, bottom_row = r, bottom_col = c;
            std::vector<std::pair<int, int>> todo = {{r, c}};
            seen[r][c] = true;
            while (!todo.empty()) {
                const auto [y, x] = todo.back();
                todo.pop_back();
                // Keeps the leftmost pixel of the lowest row reached so far; the next line keeps
                // the rightmost pixel of the top row.
                if (y > bottom_row || (y == bottom_row && x < bottom_col)) bottom_row = y, bottom_col = x;
                if (y == r && x > top_col) top_col = x;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int ny = y + dy, nx = x + dx;
                        // Staying inside the band keeps the fill from running into the letter's
                        // body, which would merge separate strokes into one group.
                        if (ny < top || ny > bottom || nx < 0 || nx >= kCols) continue;
                        if (seen[ny][nx] || pixel(g, ny, nx) == 0) continue;
                        // Marked when pushed, not when popped, so that a pixel with several inked
                        // neighbours enters the list only once.
                        seen[ny][nx] = true;
                        todo.push_back({ny, nx});
                    }
            }
            // A stroke through row 1 column 5, row 2 column 4 and row 3 column 3 gives 5 > 3 and
            // slants. A group one row high or one column wide does not. A block two pixels wide
            // and two high would count as slanted, so a diaeresis needs narrower or flatter dots.
            slanted.push_back(bottom_row > r && top_col > bottom_col);
        }
    return slanted;
}

// Acute: one rising stroke. Double acute: two rising strokes. Diaeresis: two
// upright dots. This keeps o/o-acute/o-diaeresis/o-double-acute (and the same
// for u) apart by the shape of the mark, not just by a stray pixel.
TEST(CharfacesAccents, HungarianMarksHaveTheirShape) {
    enum Kind { acute, double_acute, diaeresis };
    struct Case {
        int code;
        Kind kind;
    };
    const Case cases[] = {
        {0xC1, acute},        {0xC9, acute},        {0xCD, acute},        {0xD3, acute},        {0xDA, acute},
        {0xE1, acute},        {0xE9, acute},        {0xED, acute},        {0xF3, acute},        {0xFA, acute},
        {0xD5, double_acute}, {0xDB, double_acute}, {0xF5, double_acute}, {0xFB, double_acute}, {0xD6, diaeresis},
        {0xDC, diaeresis},    {0xF6, diaeresis},    {0xFC, diaeresis},
    };
    for (const Case& c : cases) {
        const Marked* m = nullptr;
        for (const Marked& candidate : kMarked)
            if (candidate.code == c.code) m = &candidate;
        // Stops the test before m is used as a null pointer when a code has no entry in kMarked.
        ASSERT_NE(m, nullptr) << hex(c.code);
        const std::vector<bool> parts = mark_parts(face(c.code), m->mark_top, m->mark_bottom);
        // The length of the list is the number of separate parts and each value says whether that
        // part slants, so one comparison checks both. For i acute the single true also means that
        // no separate dot may remain in rows 3 to 5.
        const std::vector<bool> expected = c.kind == acute          ? std::vector<bool>{true}
                                           : c.kind == double_acute ? std::vector<bool>{true, true}
                                                                    : std::vector<bool>{false, false};
        EXPECT_EQ(parts, expected) << m->name << picture(face(c.code));
    }
}

}  // namespace
