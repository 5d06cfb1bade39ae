#include "text/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace selfdoc {
namespace {

// Glyphs of 0x00-0x1F; 0x00 is shown as a blank.
constexpr std::array<char16_t, 32> LOW_GLYPHS = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

constexpr char16_t DEL_GLYPH = 0x2302;  // 0x7F, the house

// Glyphs of 0x80-0xFF.
constexpr std::array<char16_t, 128> HIGH_GLYPHS = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

struct ReverseEntry {
    char16_t cp;
    uint8_t byte;
};

// Every non-ASCII glyph with its byte, sorted by code point for a binary
// search: the graphic forms of 0x01-0x1F and 0x7F, then 0x80-0xFF.
constexpr std::array<ReverseEntry, 31 + 1 + 128> makeReverseTable() {
    std::array<ReverseEntry, 31 + 1 + 128> table{};
    size_t n = 0;
    for (size_t b = 1; b < LOW_GLYPHS.size(); ++b)
        table[n++] = {LOW_GLYPHS[b], static_cast<uint8_t>(b)};
    table[n++] = {DEL_GLYPH, 0x7F};
    for (size_t i = 0; i < HIGH_GLYPHS.size(); ++i)
        table[n++] = {HIGH_GLYPHS[i], static_cast<uint8_t>(0x80 + i)};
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

std::array<std::string, 256> makeGlyphStrings() {
    std::array<std::string, 256> strings;
    for (size_t b = 0; b < strings.size(); ++b)
        appendUtf8(strings[b], cp437ToUnicode(static_cast<uint8_t>(b)));
    return strings;
}

}  // namespace

char32_t cp437ToUnicode(uint8_t byte) {
    if (byte < LOW_GLYPHS.size()) return LOW_GLYPHS[byte];
    if (byte < 0x7F) return byte;
    if (byte == 0x7F) return DEL_GLYPH;
    return HIGH_GLYPHS[byte - 0x80u];
}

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
    static const std::array<std::string, 256> strings = makeGlyphStrings();
    return strings[byte];
}

std::optional<uint8_t> unicodeToCp437(char32_t cp) {
    if (cp < 0x80) return static_cast<uint8_t>(cp);
    if (cp > 0xFFFF) return std::nullopt;
    const auto it = std::lower_bound(
        REVERSE_TABLE.begin(), REVERSE_TABLE.end(), cp,
        [](const ReverseEntry& e, char32_t value) { return e.cp < value; });
    if (it == REVERSE_TABLE.end() || it->cp != cp) return std::nullopt;
    return it->byte;
}

}  // namespace selfdoc
