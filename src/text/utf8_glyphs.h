// The UTF-8 form of each code page 437 byte's glyph, as a terminal is sent
// it: a table made at compile time, needing no library.
#pragma once

#include <stdint.h>

#include "text/cp437_glyphs.h"

namespace selfdoc {

struct Utf8Glyph {
    char bytes[3];
    uint8_t length;  // 1 to 3
};

struct Utf8GlyphTable {
    Utf8Glyph glyphs[256];
};

constexpr Utf8GlyphTable makeUtf8GlyphTable() {
    Utf8GlyphTable table{};
    for (int byte = 0; byte < 256; ++byte) {
        Utf8Glyph& glyph = table.glyphs[byte];
        glyph.length = glyphUtf8(CP437_GLYPHS[byte], glyph.bytes);
    }
    return table;
}

inline constexpr Utf8GlyphTable UTF8_GLYPHS = makeUtf8GlyphTable();

constexpr const Utf8Glyph& utf8Glyph(uint8_t byte) { return UTF8_GLYPHS.glyphs[byte]; }

}  // namespace selfdoc
