// The way back from Unicode to code page 437 bytes, in a table made at
// compile time that needs no library: the authoring tool's conversion and
// the front program's plain-text view both store characters with it.
#pragma once

#include <stdint.h>

#include "text/cp437_glyphs.h"

namespace selfdoc {

struct Cp437ReverseEntry {
    char16_t cp;
    uint8_t byte;
};

// Every non-ASCII glyph with its byte, sorted by code point for a binary
// search: the graphic forms of 0x01-0x1F and 0x7F, then 0x80-0xFF.
struct Cp437ReverseTable {
    static constexpr int SIZE = 31 + 1 + 128;
    Cp437ReverseEntry entries[SIZE];
};

constexpr Cp437ReverseTable makeCp437ReverseTable() {
    Cp437ReverseTable table{};
    int n = 0;
    for (int b = 1; b < 256; ++b) {
        if (b >= 0x20 && b < 0x7F) continue;
        // Insertion in order: 160 entries, once, at compile time.
        const Cp437ReverseEntry entry{CP437_GLYPHS[b], static_cast<uint8_t>(b)};
        int at = n++;
        while (at > 0 && table.entries[at - 1].cp > entry.cp) {
            table.entries[at] = table.entries[at - 1];
            --at;
        }
        table.entries[at] = entry;
    }
    return table;
}

inline constexpr Cp437ReverseTable CP437_REVERSE = makeCp437ReverseTable();

// A code point standing for two bytes would make the way back ambiguous.
constexpr bool cp437ReverseIsUnique() {
    for (int i = 1; i < Cp437ReverseTable::SIZE; ++i)
        if (CP437_REVERSE.entries[i - 1].cp == CP437_REVERSE.entries[i].cp) return false;
    for (const Cp437ReverseEntry& e : CP437_REVERSE.entries)
        if (e.cp < 0x80) return false;
    return true;
}
static_assert(cp437ReverseIsUnique(), "each glyph must stand for one byte only");

// The bytes of U+2500 to U+25FF (box drawing, blocks, shapes), the
// characters a document most often has outside ASCII, for a lookup
// without a search; 0 where code page 437 lacks the character (no glyph of
// that range is byte 0).
struct Cp437BoxTable {
    static constexpr char32_t FIRST = 0x2500;
    static constexpr int SIZE = 0x100;
    uint8_t bytes[SIZE];
};

constexpr Cp437BoxTable makeCp437BoxTable() {
    Cp437BoxTable table{};
    for (const Cp437ReverseEntry& e : CP437_REVERSE.entries)
        if (e.cp >= Cp437BoxTable::FIRST && e.cp < Cp437BoxTable::FIRST + Cp437BoxTable::SIZE)
            table.bytes[e.cp - Cp437BoxTable::FIRST] = e.byte;
    return table;
}

inline constexpr Cp437BoxTable CP437_BOX = makeCp437BoxTable();

// The byte a document written in Unicode stores for `cp`, or -1 when code
// page 437 has no such character. U+0000-U+007F are their own bytes (TAB
// stays 0x09, NUL 0x00); the glyphs of the control bytes 0x01-0x1F and 0x7F
// are those bytes; U+0020 is 0x20, never 0x00.
constexpr int cp437ByteOf(char32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    if (cp >= Cp437BoxTable::FIRST && cp < Cp437BoxTable::FIRST + Cp437BoxTable::SIZE) {
        const uint8_t byte = CP437_BOX.bytes[cp - Cp437BoxTable::FIRST];
        return byte == 0 ? -1 : byte;
    }
    int low = 0;
    int high = Cp437ReverseTable::SIZE;
    while (low < high) {
        const int middle = (low + high) / 2;
        const char32_t found = CP437_REVERSE.entries[middle].cp;
        if (found == cp) return CP437_REVERSE.entries[middle].byte;
        if (found < cp)
            low = middle + 1;
        else
            high = middle;
    }
    return -1;
}

}  // namespace selfdoc
