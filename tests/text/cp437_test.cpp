#include "text/cp437.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace selfdoc {
namespace {

// The glyph rows of code page 437 as they look, written as UTF-8 text, so
// that the numeric table is checked against an independent rendering. The
// first glyph of row 0x00 is the blank NUL shows as; the last of row 0xF0
// is a no-break space.
struct GlyphRow {
    unsigned firstByte;
    const char* glyphs;
};

const GlyphRow GLYPH_ROWS[] = {
    {0x00, " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼"},      {0x10, "►◄↕‼¶§▬↨↑↓→←∟↔▲▼"}, {0x20, " !\"#$%&'()*+,-./"},
    {0x30, "0123456789:;<=>?"},      {0x40, "@ABCDEFGHIJKLMNO"}, {0x50, "PQRSTUVWXYZ[\\]^_"},
    {0x60, "`abcdefghijklmno"},      {0x70, "pqrstuvwxyz{|}~⌂"}, {0x80, "ÇüéâäàåçêëèïîìÄÅ"},
    {0x90, "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"},      {0xA0, "áíóúñÑªº¿⌐¬½¼¡«»"}, {0xB0, "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"},
    {0xC0, "└┴┬├─┼╞╟╚╔╩╦╠═╬╧"},      {0xD0, "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"}, {0xE0, "αßΓπΣσµτΦΘΩδ∞φε∩"},
    {0xF0, "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0"},
};

// Splits UTF-8 text into the byte sequences of its characters.
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        out.push_back(text.substr(i, length));
        i += length;
    }
    return out;
}

TEST(Cp437Test, EveryGlyphMatchesItsRenderedForm) {
    for (const GlyphRow& row : GLYPH_ROWS) {
        const std::vector<std::string> glyphs = characters(row.glyphs);
        ASSERT_EQ(glyphs.size(), 16u) << "row " << std::hex << row.firstByte;
        for (unsigned i = 0; i < 16; ++i) {
            const auto byte = static_cast<uint8_t>(row.firstByte + i);
            EXPECT_EQ(cp437GlyphUtf8(byte), glyphs[i]) << "byte 0x" << std::hex << unsigned{byte};
            std::string encoded;
            appendUtf8(encoded, cp437ToUnicode(byte));
            EXPECT_EQ(encoded, glyphs[i]) << "byte 0x" << std::hex << unsigned{byte};
        }
    }
}

TEST(Cp437Test, SelectedCodePoints) {
    struct Case {
        uint8_t byte;
        char32_t cp;
    };
    const Case cases[] = {
        {0x00, U' '},      {0x01, U'\u263A'}, {0x0A, U'\u25D9'}, {0x0D, U'\u266A'},
        {0x41, U'A'},      {0x7E, U'~'},      {0x7F, U'\u2302'}, {0x82, U'\u00E9'},
        {0xB0, U'\u2591'}, {0xCD, U'\u2550'}, {0xE6, U'\u00B5'}, {0xFF, U'\u00A0'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cp437ToUnicode(c.byte), c.cp) << "byte 0x" << std::hex << unsigned{c.byte};
}

TEST(Cp437Test, EveryGlyphMapsBackToItsByte) {
    for (unsigned b = 1; b < 256; ++b) {
        const auto byte = static_cast<uint8_t>(b);
        EXPECT_EQ(unicodeToCp437(cp437ToUnicode(byte)), std::optional<uint8_t>(byte))
            << "byte 0x" << std::hex << b;
    }
}

TEST(Cp437Test, AsciiMapsToItself) {
    for (char32_t cp = 0; cp < 0x80; ++cp)
        EXPECT_EQ(unicodeToCp437(cp), std::optional<uint8_t>(static_cast<uint8_t>(cp)))
            << "U+" << std::hex << static_cast<unsigned>(cp);
}

TEST(Cp437Test, BlankIsSpaceNotNul) {
    EXPECT_EQ(unicodeToCp437(U' '), std::optional<uint8_t>(0x20));
}

TEST(Cp437Test, CharactersOutsideTheCodePageHaveNoByte) {
    const char32_t missing[] = {
        0x0080,    // C1 control
        0x00A4,    // currency sign, not in code page 437
        0x00C0,    // A with grave: only the lower-case form is present
        0x03BC,    // Greek mu: the table has the micro sign U+00B5
        0x20AC,    // euro sign
        0x4E2D,    // CJK ideograph
        0xFEFF,    // byte order mark
        0xFFFD,    // replacement character
        0x1F600,   // emoji, above the BMP
        0x10FFFF,  // last code point
        0x12263A,  // beyond Unicode, low bits of a table glyph
    };
    for (const char32_t cp : missing)
        EXPECT_EQ(unicodeToCp437(cp), std::nullopt)
            << "U+" << std::hex << static_cast<unsigned>(cp);
}

TEST(Cp437Test, Utf8EncodingAtSequenceLengthBoundaries) {
    struct Case {
        char32_t cp;
        std::string utf8;
    };
    const Case cases[] = {
        {0x00, std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x2550, "\xE2\x95\x90"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, "\xEF\xBF\xBD"},    // surrogate: replaced
        {0x110000, "\xEF\xBF\xBD"},  // beyond Unicode: replaced
    };
    for (const Case& c : cases) {
        std::string out = "x";
        appendUtf8(out, c.cp);
        EXPECT_EQ(out, "x" + c.utf8) << "U+" << std::hex << static_cast<unsigned>(c.cp);
    }
}

}  // namespace
}  // namespace selfdoc
