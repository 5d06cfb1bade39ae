// Screen drawing: document lines with their markup, the text window with
// the sideways shift, the header and status lines, the one-row scrolls.
#pragma once

#include <stdint.h>

#include "console/console.h"
#include "document/header_text.h"
#include "program/program_objects.h"

namespace selfdoc {

constexpr uint8_t WINDOW_ROWS = 23;
constexpr uint8_t HEADER_ATTRIBUTE = 0x0F;
constexpr uint8_t STATUS_ATTRIBUTE = 0x0F;
constexpr uint8_t STATUS_ROW = 24;

static_assert(HEADER_LENGTH == SCREEN_COLUMNS, "the header line fills the top row");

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
// redraw; leaves the cursor on row 24, column 79.
void drawStatus(Viewer& viewer);
// Makes "Write failed: " and `reason`, cut at column 79, the notice the
// next drawStatus draws in the status line's place.
void noteWriteFailure(Viewer& viewer, const char* reason);
// Move the text window's content by one row.
void scrollTextUp(Viewer& viewer);
void scrollTextDown(Viewer& viewer);

}  // namespace selfdoc
