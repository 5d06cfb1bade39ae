/*
 * Keeps the cell grid and the cursor that the output calls work on. Teletype output stores a
 * character and moves the cursor on; on the bottom row a line feed becomes a one-line scroll of
 * the whole screen. Direct cell writes leave the cursor where it is. The cursor may be set off the
 * screen, so both kinds of write check it first.
 */
#include "console/screen_buffer.h"

namespace selfdoc {
namespace {

constexpr uint8_t LAST_ROW = SCREEN_ROWS - 1;
constexpr uint8_t LAST_COLUMN = SCREEN_COLUMNS - 1;
constexpr Cell BLANK{' ', 0x07};  // a fresh screen: blanks in light grey on black

}  // namespace

ScreenBuffer::ScreenBuffer() {
    for (auto& row : cells_)
        for (Cell& cell : row) cell = BLANK;
}

void ScreenBuffer::setCursor(uint8_t row, uint8_t column) { cursor_ = CursorPosition{row, column}; }

void ScreenBuffer::writeCell(uint8_t character, uint8_t attribute, uint16_t count) {
    if (cursor_.row > LAST_ROW) return;
    // Stops at the right edge without wrapping: a count of 5 at column 78 fills columns 78 and 79
    // only.
    for (uint16_t column = cursor_.column; column < SCREEN_COLUMNS && count > 0; ++column, --count)
        cells_[cursor_.row][column] = Cell{character, attribute};
}

// Moves on one column, wrapping to the next row and scrolling the whole
// screen at the bottom, as BIOS teletype output does.
void ScreenBuffer::advance() {
    if (cursor_.column < LAST_COLUMN) {
        ++cursor_.column;
        return;
    }
    cursor_.column = 0;
    lineFeed();
}

void ScreenBuffer::lineFeed() {
    if (cursor_.row < LAST_ROW) {
        ++cursor_.row;
        return;
    }
    // The new bottom line takes its attribute from the bottom row at the cursor's column, which is
    // column 0 when a wrap led here.
    const uint8_t fill =
        cells_[LAST_ROW][cursor_.column < SCREEN_COLUMNS ? cursor_.column : 0].attribute;
    scrollUp(1, 0, 0, LAST_ROW, LAST_COLUMN, fill);
}

void ScreenBuffer::teletype(uint8_t character) {
    if (cursor_.row > LAST_ROW || cursor_.column > LAST_COLUMN) return;
    switch (character) {
        case 0x07:  // bell: nothing to show
            return;
        case 0x08:
            if (cursor_.column > 0) --cursor_.column;
            return;
        case 0x0A:
            lineFeed();
            return;
        case 0x0D:
            cursor_.column = 0;
            return;
        default:
            // The cell keeps its attribute.
            cells_[cursor_.row][cursor_.column].character = character;
            advance();
    }
}

void ScreenBuffer::printString(const char* text) {
    // Only '$' ends the text; a null byte does not.
    for (; *text != '$'; ++text) teletype(static_cast<uint8_t>(*text));
}

void ScreenBuffer::scrollUp(uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
                            uint8_t fill) {
    if (bottom > LAST_ROW) bottom = LAST_ROW;
    if (right > LAST_COLUMN) right = LAST_COLUMN;
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    // Zero lines, or more than the window holds, blanks the whole window.
    if (lines == 0 || lines > height) lines = static_cast<uint8_t>(height);
    // Going from the top down reads each source row before it is overwritten.
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column)
            cells_[row][column] =
                row + lines <= bottom ? cells_[row + lines][column] : Cell{' ', fill};
}

void ScreenBuffer::scrollDown(uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom,
                              uint8_t right, uint8_t fill) {
    if (bottom > LAST_ROW) bottom = LAST_ROW;
    if (right > LAST_COLUMN) right = LAST_COLUMN;
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    if (lines == 0 || lines > height) lines = static_cast<uint8_t>(height);
    // Here the copy must go from the bottom up; `row` is signed so that the loop can end when
    // `top` is 0.
    for (int row = bottom; row >= top; --row)
        for (int column = left; column <= right; ++column)
            cells_[row][column] =
                row - lines >= top ? cells_[row - lines][column] : Cell{' ', fill};
}

}  // namespace selfdoc
