// A 25 x 80 screen of character and attribute cells with a cursor, acting
// exactly as the PC BIOS video services do on display page 0.
#pragma once

#include <stdint.h>

#include "console/console.h"

namespace selfdoc {

struct Cell {
    uint8_t character;
    uint8_t attribute;

    bool operator==(const Cell&) const = default;
};

class ScreenBuffer {
public:
    ScreenBuffer();

    void setCursor(uint8_t row, uint8_t column);
    CursorPosition getCursor() const { return cursor_; }
    void writeCell(uint8_t character, uint8_t attribute, uint16_t count);
    void teletype(uint8_t character);
    void scrollUp(uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
                  uint8_t fill);
    void scrollDown(uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
                    uint8_t fill);
    void printString(const char* text);

    const Cell& cell(uint8_t row, uint8_t column) const { return cells_[row][column]; }

private:
    void advance();
    void lineFeed();

    Cell cells_[SCREEN_ROWS][SCREEN_COLUMNS];
    CursorPosition cursor_{0, 0};
};

}  // namespace selfdoc
