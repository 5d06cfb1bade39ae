#include "text/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

#include "text/cp437_glyphs.h"
#include "text/utf8_glyphs.h"

namespace selfdoc {
namespace {

struct ReverseEntry {
    char16_t cp;
    uint8_t byte;
};

// Every non-ASCII glyph with its byte, sorted by code point for a binary
// search: the graphic forms of 0x01-0x1F and 0x7F, then 0x80-0xFF.
constexpr std::array<ReverseEntry, 31 + 1 + 128> makeReverseTable() {
    std::array<ReverseEntry, 31 + 1 + 128> table{};
    size_t n = 0;
    for (size_t b = 1; b < 256; ++b)
        if (b < 0x20 || b >= 0x7F) table[n++] = {CP437_GLYPHS[b], static_cast<uint8_t>(b)};
    std::sort(table.begin(), table.end(),
              [](const ReverseEntry& a, const ReverseEntry& b) { return a.cp < b.cp; });
    return table;
}

constexpr auto REVERSE_TABLE = makeReverseTable();

// A code point standing for two bytes would make the way back ambiguous.
constexpr bool reverseTableIsUnique() {
    for (size_t i = 1; i < REVERSE_TABLE.size(); ++i)
        if (REVERSE_TABLE[i - 1].cp == REVERSE_TABLE[i].cp) return false;
    for (const ReverseEntry& e : REVERSE_TABLE)
        if (e.cp < 0x80) return false;
    return true;
}
static_assert(reverseTableIsUnique(), "each glyph must stand for one byte only");

}  // namespace

char32_t cp437ToUnicode(uint8_t byte) { return CP437_GLYPHS[byte]; }

void appendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    auto put = [&out](char32_t bits) { out.push_back(static_cast<char>(bits)); };
    if (cp < 0x80) {
        put(cp);
    } else if (cp < 0x800) {
        put(0xC0 | (cp >> 6));
        put(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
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
    const Utf8Glyph& glyph = utf8Glyph(byte);
    return std::string_view(glyph.bytes, glyph.length);
}

std::optional<uint8_t> unicodeToCp437(char32_t cp) {
    if (cp < 0x80) return static_cast<uint8_t>(cp);
    if (cp > 0xFFFF) return std::nullopt;
    const auto it =
        std::lower_bound(REVERSE_TABLE.begin(), REVERSE_TABLE.end(), cp,
                         [](const ReverseEntry& e, char32_t value) { return e.cp < value; });
    if (it == REVERSE_TABLE.end() || it->cp != cp) return std::nullopt;
    return it->byte;
}

}  // namespace selfdoc
