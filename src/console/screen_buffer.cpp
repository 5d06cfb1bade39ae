/*
 * Holds a screen of cells in memory and applies cursor writes, teletype output and window scrolls
 * to it. A write first calls release on the cells it takes, while scrolls and resizes move cells
 * first and mend cut pairs afterwards. Both ways keep one rule: a cell of width 2 has a cell of
 * width 0 right after it in its row. cellText gives the UTF-8 that a cell shows.
 */
#include "console/screen_buffer.h"

#include "text/cp437_bytes.h"
#include "text/utf8_decode.h"
#include "text/utf8_glyphs.h"

namespace selfdoc {
namespace {

constexpr Cell BLANK{' ', 0x07};  // a fresh screen: blanks in light grey on black

constexpr char REPLACEMENT[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

constexpr Cell blankIn(uint8_t attribute) { return Cell{' ', attribute}; }

// C0 and C1 controls and DEL: never sent to a display as they are.
constexpr bool control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }

// Copies the UTF-8 of a cluster into `cell`, whole code points only, a
// byte that starts none or a control as U+FFFD; answers the first code
// point (U+FFFD when there is none).
char32_t storeCluster(const uint8_t* utf8, uint8_t length, Cell& cell) {
    const char* bytes = reinterpret_cast<const char*>(utf8);
    char32_t first = 0xFFFD;
    size_t at = 0;
    while (at < length) {
        Utf8Character character = decodeUtf8Character(bytes + at, length - at);
        const char* from = bytes + at;
        size_t size = character.length;
        // A byte that starts no character still counts as one, so the loop moves on.
        at += character.length == 0 ? 1 : character.length;
        if (character.length == 0 || control(character.cp)) {
            character.cp = 0xFFFD;
            from = REPLACEMENT;
            size = 3;
        }
        // With 26 bytes stored, a 3-byte character would make 29, over the 28 there is room for,
        // so copying ends there.
        if (cell.length + size > CELL_TEXT_ROOM) break;
        if (cell.length == 0) first = character.cp;
        for (size_t i = 0; i < size; ++i) cell.text[cell.length++] = from[i];
    }
    // Reached when the input is empty: a length of 0 would make the cell count as a code page
    // byte.
    if (cell.length == 0) {
        for (size_t i = 0; i < 3; ++i) cell.text[cell.length++] = REPLACEMENT[i];
    }
    return first;
}

}  // namespace

// The continuation test comes first, as such a cell also has length 0 and would otherwise show its
// blank and push the row one column right. A cluster's bytes lie in the cell itself, so they last
// only until it changes, and have no closing NUL when all 28 are used.
CellText cellText(const Cell& cell) {
    if (cell.continuation()) return CellText{cell.text, 0};
    if (cell.cluster()) return CellText{cell.text, cell.length};
    const Utf8Glyph& glyph = utf8Glyph(cell.character);
    return CellText{glyph.bytes, glyph.length};
}

uint8_t clusterStandIn(char32_t cp) {
    const int byte = cp >= 0x20 && !control(cp) ? cp437ByteOf(cp) : -1;
    return byte < 0 ? '?' : static_cast<uint8_t>(byte);
}

ScreenBuffer::ScreenBuffer() {
    // Fills the largest screen's storage, as a cell's character and attribute have no initial
    // value of their own.
    for (Cell& cell : cells_) cell = BLANK;
}

void ScreenBuffer::resize(uint8_t rows, uint8_t columns) {
    rows = rows < SCREEN_ROWS ? SCREEN_ROWS : rows > MAX_SCREEN_ROWS ? MAX_SCREEN_ROWS : rows;
    columns = columns < SCREEN_COLUMNS       ? SCREEN_COLUMNS
              : columns > MAX_SCREEN_COLUMNS ? MAX_SCREEN_COLUMNS
                                             : columns;
    // The rows move to their places at the new width, each before the
    // ones it would write over: from the last row when rows get longer,
    // from the first when they get shorter. Cells new to the screen are
    // blanks.
    const int kept = rows < rows_ ? rows : rows_;
    const int keptColumns = columns < columns_ ? columns : columns_;
    // Old and new places overlap. Growing from 80 to 90 columns, row 1 goes from cells 80-159 to
    // 90-179, over the old start of row 2 at 160, so row 2 must have moved already; within a row
    // the copy runs right to left for the same reason.
    const auto move = [&](int row) {
        const Cell* from = cells_ + row * columns_;
        Cell* to = cells_ + row * columns;
        if (columns > columns_) {
            for (int column = columns - 1; column >= 0; --column)
                to[column] = column < keptColumns ? from[column] : BLANK;
        } else {
            for (int column = 0; column < columns; ++column) to[column] = from[column];
        }
    };
    if (columns > columns_) {
        for (int row = kept - 1; row >= 0; --row) move(row);
    } else {
        for (int row = 0; row < kept; ++row) move(row);
    }
    for (int at = kept * columns; at < MAX_SCREEN_ROWS * MAX_SCREEN_COLUMNS; ++at)
        cells_[at] = BLANK;
    // Set only now, since move needs the old width, while rowCells and lastColumn below need the
    // new one.
    rows_ = rows;
    columns_ = columns;
    for (uint8_t row = 0; row < rows_; ++row)
        if (rowCells(row)[lastColumn()].wide())
            rowCells(row)[lastColumn()] = blankIn(rowCells(row)[lastColumn()].attribute);
    if (cursor_.row > lastRow()) cursor_.row = lastRow();
    if (cursor_.column > lastColumn()) cursor_.column = lastColumn();
}

// Takes any position unchecked; with the cursor off the screen, writeCell, writeCluster and
// teletype do nothing.
void ScreenBuffer::setCursor(uint8_t row, uint8_t column) { cursor_ = CursorPosition{row, column}; }

// Changes only the neighbour: the cell itself keeps its width, so the caller must write over it
// next.
void ScreenBuffer::release(uint8_t row, uint8_t column) {
    Cell* cells = rowCells(row);
    if (cells[column].continuation() && column > 0)
        cells[column - 1] = blankIn(cells[column - 1].attribute);
    else if (cells[column].wide() && column < lastColumn())
        cells[column + 1] = blankIn(cells[column + 1].attribute);
}

void ScreenBuffer::writeCell(uint8_t character, uint8_t attribute, uint16_t count) {
    if (cursor_.row > lastRow() || cursor_.column > lastColumn() || count == 0) return;
    const uint16_t room = static_cast<uint16_t>(columns_ - cursor_.column);
    // Stops at the right edge without wrapping: at column 78 of 80 a count of 5 leaves room for 2,
    // so the last column is 79.
    const uint8_t last = static_cast<uint8_t>(cursor_.column + (count < room ? count : room) - 1);
    // Only the first and last cells can have their other half outside the run; pairs inside it are
    // overwritten whole.
    release(cursor_.row, cursor_.column);
    release(cursor_.row, last);
    for (int column = cursor_.column; column <= last; ++column)
        rowCells(cursor_.row)[column] = Cell{character, attribute};
}

void ScreenBuffer::writeCluster(const uint8_t* utf8, uint8_t length, uint8_t width,
                                uint8_t attribute) {
    if (cursor_.row > lastRow() || cursor_.column > lastColumn() || width == 0) return;
    const uint8_t row = cursor_.row;
    const uint8_t column = cursor_.column;
    if (width > 1 && column == lastColumn()) return writeCell(' ', attribute, 1);
    Cell cell{' ', attribute};
    const char32_t first = storeCluster(utf8, length, cell);
    cell.character = clusterStandIn(first);
    if (width == 1) {
        // Decodes the stored text, not the input, so replaced bytes count as U+FFFD. If one code
        // point spans the whole text and has a byte above 0, the cell becomes a plain one;
        // otherwise the cluster stays.
        const Utf8Character only = decodeUtf8Character(cell.text, cell.length);
        const int byte =
            only.length == cell.length && !control(only.cp) ? cp437ByteOf(only.cp) : -1;
        if (byte > 0) return writeCell(static_cast<uint8_t>(byte), attribute, 1);
        release(row, column);
        rowCells(row)[column] = cell;
        return;
    }
    // Writing at columns 10 and 11 over old pairs at 9-10 and 11-12 blanks 9 and 12. Column + 1
    // exists because the last column was dealt with above.
    release(row, column);
    release(row, static_cast<uint8_t>(column + 1));
    cell.width = 2;
    rowCells(row)[column] = cell;
    Cell continuation = blankIn(attribute);
    continuation.width = 0;
    rowCells(row)[column + 1] = continuation;
}

// Moves on one column, wrapping to the next row and scrolling the whole
// screen at the bottom, as BIOS teletype output does.
void ScreenBuffer::advance() {
    if (cursor_.column < lastColumn()) {
        ++cursor_.column;
        return;
    }
    cursor_.column = 0;
    lineFeed();
}

void ScreenBuffer::lineFeed() {
    if (cursor_.row < lastRow()) {
        ++cursor_.row;
        return;
    }
    // Read before the scroll moves the row away; after a wrap the column is already 0, so the
    // first cell's attribute fills the new row.
    const uint8_t fill =
        rowCells(lastRow())[cursor_.column < columns_ ? cursor_.column : 0].attribute;
    scrollUp(1, 0, 0, lastRow(), lastColumn(), fill);
}

void ScreenBuffer::teletype(uint8_t character) {
    if (cursor_.row > lastRow() || cursor_.column > lastColumn()) return;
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
        default: {
            release(cursor_.row, cursor_.column);
            Cell& cell = rowCells(cursor_.row)[cursor_.column];
            // Keeps the attribute already there, but resets length and width to those of a plain
            // cell.
            cell = Cell{character, cell.attribute};
            advance();
        }
    }
}

// Only '$' ends the text, as in the DOS print-string call; a NUL is put on the screen like other
// characters, so the caller must supply the '$'.
void ScreenBuffer::printString(const char* text) {
    for (; *text != '$'; ++text) teletype(static_cast<uint8_t>(*text));
}

void ScreenBuffer::mendPair(uint8_t row, uint8_t column) {
    Cell& lead = rowCells(row)[column];
    Cell& next = rowCells(row)[column + 1];
    if (lead.wide() && !next.continuation())
        lead = blankIn(lead.attribute);
    else if (!lead.wide() && next.continuation())
        next = blankIn(next.attribute);
}

// Pairs wholly inside the window move together, so only those astride its left or right edge can
// lose a half.
void ScreenBuffer::mendEdges(uint8_t top, uint8_t bottom, uint8_t left, uint8_t right) {
    for (uint8_t row = top; row <= bottom; ++row) {
        if (left > 0) mendPair(row, static_cast<uint8_t>(left - 1));
        if (right < lastColumn()) mendPair(row, right);
    }
}

void ScreenBuffer::scrollUp(uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
                            uint8_t fill) {
    if (bottom > lastRow()) bottom = lastRow();
    if (right > lastColumn()) right = lastColumn();
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    // Either case clears the window: with lines equal to the height, no row has a source inside
    // it.
    if (lines == 0 || lines > height) lines = static_cast<uint8_t>(height);
    // Goes from the top down, so that each row is read before it is written over.
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column)
            rowCells(row)[column] =
                row + lines <= bottom ? rowCells(row + lines)[column] : Cell{' ', fill};
    mendEdges(top, bottom, left, right);
}

void ScreenBuffer::scrollDown(uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom,
                              uint8_t right, uint8_t fill) {
    if (bottom > lastRow()) bottom = lastRow();
    if (right > lastColumn()) right = lastColumn();
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    if (lines == 0 || lines > height) lines = static_cast<uint8_t>(height);
    // From the bottom up, as rows now take their cells from above.
    for (int row = bottom; row >= top; --row)
        for (int column = left; column <= right; ++column)
            rowCells(row)[column] =
                row - lines >= top ? rowCells(row - lines)[column] : Cell{' ', fill};
    mendEdges(top, bottom, left, right);
}

}  // namespace selfdoc
