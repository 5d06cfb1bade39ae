// Code page 437, the PC character set: the glyph each byte shows as, in
// Unicode, and the way back from Unicode characters to bytes.
#pragma once

#include <stdint.h>

#include <optional>
#include <string>
#include <string_view>

namespace selfdoc {

// The Unicode code point of the glyph byte `byte` shows as on the PC text
// screen. Control bytes 0x01-0x1F and 0x7F have glyphs of their own (smileys,
// card suits, arrows, ...); 0x00 shows as a blank and answers U+0020.
char32_t cp437ToUnicode(uint8_t byte);

// Appends the UTF-8 form of `cp`. A value that is not a Unicode scalar value
// (a surrogate or above U+10FFFF) is appended as U+FFFD.
void appendUtf8(std::string& out, char32_t cp);

// The UTF-8 form of the glyph of `byte` (text/utf8_glyphs.h has the table).
std::string_view cp437GlyphUtf8(uint8_t byte);

// The byte a document written in Unicode stores for `cp`, or nothing when
// code page 437 has no such character. U+0000-U+007F map to themselves (so
// TAB stays 0x09 and NUL 0x00); the glyphs of the control bytes 0x01-0x1F
// and 0x7F map back to those bytes; U+0020 is 0x20, never 0x00.
std::optional<uint8_t> unicodeToCp437(char32_t cp);

}  // namespace selfdoc
