// A screen of character and attribute cells with a cursor, acting exactly
// as the PC BIOS video services do on display page 0: 25 x 80 as made, and
// any size from there up to MAX_SCREEN_ROWS x MAX_SCREEN_COLUMNS once
// resized (its storage is that of the largest), its cells row after row. On the
// hosted targets a cell can also hold a grapheme cluster in UTF-8, one
// cell wide or two.
#pragma once

#include <stdint.h>

#include "console/console.h"

namespace selfdoc {

// The bytes of UTF-8 a cell holds at most: an emoji ZWJ sequence of a
// family (25 bytes) fits, and a longer cluster keeps its base and as many
// of its whole code points as fit.
constexpr uint8_t CELL_TEXT_ROOM = 28;

// What one cell of the screen shows. A cell written with writeCell holds a
// code page 437 byte (`length` 0), as on the PC. A cell written with
// writeCluster holds the cluster's UTF-8 in `text`; its `character` is the
// code page 437 byte nearest to it (the base's, or '?'), for a display
// that has nothing better. A wide cluster takes two cells: the first
// (`width` 2) holds it, the second (`width` 0) is its continuation, a
// blank in the same attribute.
struct Cell {
    uint8_t character;
    uint8_t attribute;
    uint8_t length = 0;  // bytes of `text`; 0: the cell shows `character`
    uint8_t width = 1;   // 1, or 2 for a wide cluster's first cell, 0 for its second
    char text[CELL_TEXT_ROOM] = {};

    bool operator==(const Cell&) const = default;

    bool cluster() const { return length > 0; }
    bool wide() const { return width == 2; }
    bool continuation() const { return width == 0; }
};

// The UTF-8 a cell shows: a code page 437 byte's glyph (NUL as a blank),
// a cluster's text, or nothing for a wide cluster's continuation. Always
// valid UTF-8 without control characters.
struct CellText {
    const char* bytes;
    uint8_t length;
};
CellText cellText(const Cell& cell);

// The code page 437 byte a cluster beginning with code point `cp` stands
// as where only those bytes can be shown: cp's own byte, or '?'.
uint8_t clusterStandIn(char32_t cp);

class ScreenBuffer {
public:
    ScreenBuffer();

    uint8_t rows() const { return rows_; }
    uint8_t columns() const { return columns_; }
    // Takes the size (clamped to 25 x 80 up to the largest): the cells the
    // old and new sizes share stay, a wide cluster cut at the new right
    // edge becomes a blank, the others are blanks in light grey on black;
    // a cursor past the new edges stops at them.
    void resize(uint8_t rows, uint8_t columns);
    void setCursor(uint8_t row, uint8_t column);
    CursorPosition getCursor() const { return cursor_; }
    void writeCell(uint8_t character, uint8_t attribute, uint16_t count);
    // A grapheme cluster of `length` bytes of UTF-8, `width` cells wide (1
    // or 2; 0 writes nothing), at the cursor, which does not move. A
    // single code point that code page 437 has, one cell wide, is stored
    // as that byte, so that it looks and compares as one written with
    // writeCell. Bytes that are not UTF-8, and control characters, are
    // kept as U+FFFD. A wide cluster at the last column shows a blank.
    void writeCluster(const uint8_t* utf8, uint8_t length, uint8_t width, uint8_t attribute);
    void teletype(uint8_t character);
    void scrollUp(uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
                  uint8_t fill);
    void scrollDown(uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
                    uint8_t fill);
    void printString(const char* text);

    const Cell& cell(uint8_t row, uint8_t column) const { return cells_[row * columns_ + column]; }

private:
    void advance();
    void lineFeed();
    // Before cell (row, column) is written over: the other half of a wide
    // cluster it is part of becomes a blank in its own attribute.
    void release(uint8_t row, uint8_t column);
    // After a scroll of columns left to right: a wide cluster cut by the
    // window's edges becomes blanks, in and outside the window.
    void mendEdges(uint8_t top, uint8_t bottom, uint8_t left, uint8_t right);
    void mendPair(uint8_t row, uint8_t column);  // columns `column` and `column` + 1

    uint8_t lastRow() const { return static_cast<uint8_t>(rows_ - 1); }
    uint8_t lastColumn() const { return static_cast<uint8_t>(columns_ - 1); }

    Cell* rowCells(int row) { return cells_ + row * columns_; }

    // Row after row, each of `columns_` cells, with nothing between them
    // (the web page reads them so).
    Cell cells_[MAX_SCREEN_ROWS * MAX_SCREEN_COLUMNS];
    uint8_t rows_ = SCREEN_ROWS;
    uint8_t columns_ = SCREEN_COLUMNS;
    CursorPosition cursor_{0, 0};
};

}  // namespace selfdoc
