// Screen drawing: document lines with their markup, the text window with
// the sideways shift, the header and status lines, the one-row scrolls.
#pragma once

#include <stdint.h>

#include "console/console.h"
#include "document/header_text.h"
#include "program/program_objects.h"

namespace selfdoc {

constexpr uint8_t HEADER_ATTRIBUTE = 0x0F;
constexpr uint8_t STATUS_ATTRIBUTE = 0x0F;
// Where the status line's Row= begins. On a screen wider than 80 columns
// the status line is padded with spaces here, so that Row= and Col= stay
// at its right end; the header line is centred.
constexpr uint8_t STATUS_ROW_FIELD = 63;

static_assert(HEADER_LENGTH == SCREEN_COLUMNS, "the header line fills the top row of 80 columns");

// The screen's layout, from the console's size (25 x 80 on DOS, where it
// is constant): the header on row 0, the text window of every row between
// it and the status line, the status line on the last row.
inline uint8_t statusRow(const Viewer& viewer) {
    return static_cast<uint8_t>(viewer.console.screenRows() - 1);
}
inline uint8_t windowRows(const Viewer& viewer) {
    return static_cast<uint8_t>(viewer.console.screenRows() - 2);
}
inline uint8_t lastColumn(const Viewer& viewer) {
    return static_cast<uint8_t>(viewer.console.screenColumns() - 1);
}

// The status line before its digits are filled in.
inline constexpr uint8_t STATUS_TEMPLATE[SCREEN_COLUMNS + 1] =
    "Esc=Quit,T=Print,F=Find,C=Cont,Keys=\x18,\x19,\x1A,\x1B,PgUp,PgDn,Home,End,Row=0000,Col=000 ";

// Draws the text at `position` on row `row` from column 0.
void drawLine(Viewer& viewer, TextPosition position, uint8_t row);
// Draws document line `line` on screen row `row` with the sideways shift.
void drawTextRow(Viewer& viewer, LineIndex line, uint8_t row);
// Draws the text window from `topLine`.
void drawPage(Viewer& viewer);
// Clears the text window in the current attribute and draws the header.
void drawFrame(Viewer& viewer);
// Draws the status line with the row and column digits of the view, or
// in its place the notice of a write-out that failed since the last
// redraw; leaves the cursor on the status row's last column.
void drawStatus(Viewer& viewer);
// Makes "Write failed: " and `reason`, cut at column 80, the notice the
// next drawStatus draws in the status line's place.
void noteWriteFailure(Viewer& viewer, const char* reason);
// Move the text window's content by one row.
void scrollTextUp(Viewer& viewer);
void scrollTextDown(Viewer& viewer);

}  // namespace selfdoc
