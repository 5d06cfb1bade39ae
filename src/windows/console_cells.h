// How a row of the screen in memory becomes a row of Windows console cells
// (CHAR_INFO: one UTF-16 unit and its attributes each): code page 437
// bytes as their glyphs; a cluster as its first code point, for a console
// cell holds one unit (its marks and selectors are left out, the base
// shown); a wide cluster in two cells marked as the halves of one
// character (COMMON_LVB_LEADING_BYTE, COMMON_LVB_TRAILING_BYTE), the same
// unit in both, or for a character beyond the BMP its high surrogate in
// the first and its low in the second, as the console reads them back. A
// narrow character beyond the BMP, which one unit cannot hold, shows as
// U+FFFD. Needs no library and no Windows header.
#pragma once

#include <stdint.h>

#include "console/screen_buffer.h"

namespace selfdoc {

struct ConsoleCell {
    char16_t character;
    uint16_t attributes;
};

constexpr uint16_t CONSOLE_LEADING_HALF = 0x0100;   // COMMON_LVB_LEADING_BYTE
constexpr uint16_t CONSOLE_TRAILING_HALF = 0x0200;  // COMMON_LVB_TRAILING_BYTE

// Fills `out` with the console cells of screen row `row`, one for each of
// the screen's columns.
void consoleCells(const ScreenBuffer& screen, uint8_t row, ConsoleCell (&out)[MAX_SCREEN_COLUMNS]);

}  // namespace selfdoc
