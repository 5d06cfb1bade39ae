/*
 * Draws the text window, header and status line through the console, one cell at a time. A page
 * goes row by row through drawTextRow, which skips the bytes shifted off the left, and drawLine,
 * which draws the rest. Both read the view state shared with the caller, so a change there shows
 * only at the next draw.
 */
#include "screen/screen.h"

namespace selfdoc {
namespace {

constexpr uint8_t ROW_DIGITS = 67;
constexpr uint8_t COLUMN_DIGITS = 76;
constexpr uint8_t LAST_COLUMN = SCREEN_COLUMNS - 1;

// Writes the last `count` decimal digits of `value` to `out`, most
// significant first.
void writeDigits(uint8_t* out, uint16_t value, uint8_t count) {
    // Fills from the right, so leading zeros stay: 42 with count 4 gives 0042, and 12345 gives
    // 2345.
    for (uint8_t i = count; i > 0; --i) {
        out[i - 1] = static_cast<uint8_t>('0' + value % 10);
        value = static_cast<uint16_t>(value / 10);
    }
}

}  // namespace

void Screen::drawLine(uint16_t position, uint8_t row) {
    for (uint8_t column = 0; column < SCREEN_COLUMNS; ++column) {
        console_.setCursor(row, column);
        const uint8_t byte = image_.nextShown(position, view_.attribute);
        // Cells after the line's end are not cleared; they keep what the row held before.
        if (byte == CR || byte == LF) return;
        console_.writeCell(byte, view_.attribute, 1);
    }
}

void Screen::drawTextRow(int16_t line, uint8_t row) {
    uint16_t position = image_.lineStart(line);
    for (int16_t skipped = 0; skipped < view_.columnOffset; ++skipped) {
        const uint8_t byte = image_.byteAt(position++);
        // A line shorter than the shift draws nothing: with a shift of 8, five characters and a CR
        // end here.
        if (byte == CR || byte == LF) return;
    }
    drawLine(position, row);
}

void Screen::drawPage() {
    int16_t line = view_.topLine;
    for (uint8_t row = 1; row <= WINDOW_ROWS; ++row, ++line) {
        if (line + 1 >= image_.lineCount()) return;
        drawTextRow(line, row);
    }
}

void Screen::drawFrame() {
    console_.scrollDown(0, 1, 0, WINDOW_ROWS, LAST_COLUMN, view_.attribute);
    for (uint8_t column = 0; column < SCREEN_COLUMNS; ++column) {
        console_.setCursor(0, column);
        console_.writeCell(header_.bytes[column], HEADER_ATTRIBUTE, 1);
    }
}

void Screen::drawStatus() {
    writeDigits(statusText_ + ROW_DIGITS, static_cast<uint16_t>(view_.topLine + 1), 4);
    writeDigits(statusText_ + COLUMN_DIGITS, static_cast<uint16_t>(view_.columnOffset + 1), 3);
    for (uint8_t i = 0; i < SCREEN_COLUMNS; ++i) {
        console_.setCursor(STATUS_ROW, i);
        console_.writeCell(statusText_[i], STATUS_ATTRIBUTE, 1);
    }
}

void Screen::scrollTextUp() {
    console_.scrollUp(1, 1, 0, WINDOW_ROWS, LAST_COLUMN, view_.attribute);
}

void Screen::scrollTextDown() {
    console_.scrollDown(1, 1, 0, WINDOW_ROWS, LAST_COLUMN, view_.attribute);
}

}  // namespace selfdoc
