/*
 * Converts between code page 437 bytes, code points and UTF-8 by lookup in compile-time tables;
 * only appendUtf8 works its bytes out.
 */
#include "text/cp437.h"

#include "text/cp437_bytes.h"
#include "text/cp437_glyphs.h"
#include "text/utf8_glyphs.h"

namespace selfdoc {

char32_t cp437ToUnicode(uint8_t byte) { return CP437_GLYPHS[byte]; }

void appendUtf8(std::string& out, char32_t cp) {
    // Done first, so that four bytes are enough for whatever reaches the branches below.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    auto put = [&out](char32_t bits) { out.push_back(static_cast<char>(bits)); };
    if (cp < 0x80) {
        put(cp);
    } else if (cp < 0x800) {
        put(0xC0 | (cp >> 6));
        put(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+2500 becomes E2 94 80.
        put(0xE0 | (cp >> 12));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    } else {
        put(0xF0 | (cp >> 18));
        put(0x80 | ((cp >> 12) & 0x3F));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    }
}

std::string_view cp437GlyphUtf8(uint8_t byte) {
    // The view points into the static table, so it outlives the call; the bytes have no NUL.
    const Utf8Glyph& glyph = utf8Glyph(byte);
    return std::string_view(glyph.bytes, glyph.length);
}

std::optional<uint8_t> unicodeToCp437(char32_t cp) {
    const int byte = cp437ByteOf(cp);
    // Tested before the cast, which would turn -1 into the real byte 0xFF.
    if (byte < 0) return std::nullopt;
    return static_cast<uint8_t>(byte);
}

}  // namespace selfdoc
