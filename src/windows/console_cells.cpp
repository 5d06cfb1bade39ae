/*
 * Converts one screen row in a single left-to-right pass, each step filling one output cell or,
 * for a wide cluster, two.
 */
#include "windows/console_cells.h"

#include "text/cp437_glyphs.h"
#include "text/utf8_decode.h"

namespace selfdoc {

// Entries of `out` past the screen's last column are left unwritten.
void consoleCells(const ScreenBuffer& screen, uint8_t row, ConsoleCell (&out)[MAX_SCREEN_COLUMNS]) {
    const uint8_t columns = screen.columns();
    for (uint8_t column = 0; column < columns; ++column) {
        const Cell& cell = screen.cell(row, column);
        ConsoleCell& shown = out[column];
        shown.attributes = cell.attribute;
        if (!cell.cluster()) {
            // A continuation whose first half was not written before it
            // cannot be: the screen keeps the halves together.
            shown.character = CP437_GLYPHS[cell.continuation() ? ' ' : cell.character];
            continue;
        }
        const char32_t cp = decodeUtf8Character(cell.text, cell.length).cp;
        const bool beyondBmp = cp > 0xFFFF;
        // In the last column a wide cluster has no second cell to fill, so it goes out as a single
        // unmarked unit.
        if (!cell.wide() || column == columns - 1) {
            shown.character = beyondBmp ? u'\uFFFD' : static_cast<char16_t>(cp);
            continue;
        }
        ConsoleCell& second = out[column + 1];
        second.attributes = static_cast<uint16_t>(cell.attribute | CONSOLE_TRAILING_HALF);
        shown.attributes = static_cast<uint16_t>(cell.attribute | CONSOLE_LEADING_HALF);
        if (beyondBmp) {
            // U+1F600 gives offset 0xF600, hence the pair 0xD83D, 0xDE00.
            const char32_t offset = cp - 0x10000;
            shown.character = static_cast<char16_t>(0xD800 + (offset >> 10));
            second.character = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
        } else {
            shown.character = second.character = static_cast<char16_t>(cp);
        }
        // Skips the column just filled as the second half, which the next pass would otherwise
        // overwrite.
        ++column;
    }
}

}  // namespace selfdoc
