#include "draw/drawing.h"

#include "program/program_objects.h"
#include "text/decimal_digits.h"

namespace selfdoc {
namespace {

constexpr uint8_t ROW_DIGITS = 67;
constexpr uint8_t COLUMN_DIGITS = 76;
// "Keys=" in the template, which a row of more than four digits takes the
// room of: the rest of the line moves left over it.
constexpr uint8_t KEYS_WORD = 31;
constexpr uint8_t KEYS_WORD_LENGTH = 5;
constexpr uint8_t COLUMN_WORD_LENGTH = 5;  // ",Col="
constexpr char FAILURE_PREFIX[] = "Write failed: ";

// The last `count` digits of a 32-bit `value` (a hosted program's row).
void writeDigits32(uint8_t* out, uint32_t value, uint8_t count) {
    for (uint8_t i = count; i > 0; --i) {
        out[i - 1] = static_cast<uint8_t>('0' + value % 10);
        value /= 10;
    }
}

// The status line of a row of more than four digits: the template without
// "Keys=", the row's digits, ",Col=" and the column's, then blanks.
void makeWideRowStatusLine(const ViewState& view, uint8_t rowDigits, uint8_t* line) {
    uint8_t at = 0;
    for (uint8_t i = 0; i < ROW_DIGITS; ++i)
        if (i < KEYS_WORD || i >= KEYS_WORD + KEYS_WORD_LENGTH) line[at++] = STATUS_TEMPLATE[i];
    writeDigits32(line + at, static_cast<uint32_t>(view.topLine + 1), rowDigits);
    at = static_cast<uint8_t>(at + rowDigits);
    for (uint8_t i = 0; i < COLUMN_WORD_LENGTH; ++i)
        line[at++] = STATUS_TEMPLATE[COLUMN_DIGITS - COLUMN_WORD_LENGTH + i];
    writeDecimalDigits(line + at, static_cast<uint16_t>(view.columnOffset + 1), 3);
    for (at = static_cast<uint8_t>(at + 3); at < SCREEN_COLUMNS; ++at) line[at] = ' ';
}

// The status line: the template with the view's row and column.
void makeStatusLine(const ViewState& view, uint8_t* line) {
    for (uint8_t i = 0; i < SCREEN_COLUMNS; ++i) line[i] = STATUS_TEMPLATE[i];
    writeDecimalDigits(line + ROW_DIGITS, static_cast<uint16_t>(view.topLine + 1), 4);
    writeDecimalDigits(line + COLUMN_DIGITS, static_cast<uint16_t>(view.columnOffset + 1), 3);
}

}  // namespace

void drawLine(Viewer& viewer, TextPosition position, uint8_t row) {
    ProgramConsole& console = viewer.console;
    uint8_t& attribute = viewer.state.view.attribute;
    const uint8_t columns = console.screenColumns();
    for (uint8_t column = 0; column < columns;) {
        console.setCursor(row, column);
        const auto shown = viewer.image.nextShownCharacter(position, attribute);
        if (shown.lineEnd()) return;
        // A wide character at the last column shows as a blank there; a
        // character that shows nothing takes no cell.
        writeShown(console, shown, attribute);
        column = static_cast<uint8_t>(column + shown.width);
    }
}

void drawTextRow(Viewer& viewer, LineIndex line, uint8_t row) {
    const ProgramImage& image = viewer.image;
    TextPosition position = image.lineStart(line);
    // The shift steps over stored characters, markup's too. The raw bytes
    // of a line hold no CR or LF before its closing CR LF.
    for (LineIndex skipped = 0; skipped < viewer.state.view.columnOffset; ++skipped) {
        if (image.byteAt(position) == CR) return;
        position = image.nextCharacter(position);
    }
    drawLine(viewer, position, row);
}

void drawPage(Viewer& viewer) {
    LineIndex line = viewer.state.view.topLine;
    const uint8_t rows = windowRows(viewer);
    for (uint8_t row = 1; row <= rows; ++row, ++line) {
        if (line + 1 >= viewer.image.lineCount()) return;
        drawTextRow(viewer, line, row);
    }
}

namespace {

// Blanks in `attribute` on row `row` from `column`, `count` of them (none
// on an 80-column screen).
void pad(ProgramConsole& console, uint8_t row, uint8_t column, uint8_t count, uint8_t attribute) {
    if (count == 0) return;
    console.setCursor(row, column);
    console.writeCell(' ', attribute, count);
}

}  // namespace

void drawFrame(Viewer& viewer) {
    ProgramConsole& console = viewer.console;
    console.scrollDown(0, 1, 0, windowRows(viewer), lastColumn(viewer),
                       viewer.state.view.attribute);
    const uint8_t extra = static_cast<uint8_t>(console.screenColumns() - HEADER_LENGTH);
    const uint8_t left = static_cast<uint8_t>(extra / 2);
    pad(console, 0, 0, left, HEADER_ATTRIBUTE);
    console.writeCellRun(0, left, viewer.header.bytes, HEADER_LENGTH, HEADER_ATTRIBUTE);
    pad(console, 0, static_cast<uint8_t>(left + HEADER_LENGTH), static_cast<uint8_t>(extra - left),
        HEADER_ATTRIBUTE);
}

void drawStatus(Viewer& viewer) {
    ViewerState& state = viewer.state;
    ProgramConsole& console = viewer.console;
    const uint8_t row = statusRow(viewer);
    // Where a wider status line is padded: at Row=, or after a notice.
    uint8_t split = SCREEN_COLUMNS;
    if (!state.noticePending) {
        // A document of more than 9,999 lines has a row of more digits.
        const uint8_t rowDigits = viewer.image.rowDigits();
        split = STATUS_ROW_FIELD;
        if (rowDigits == FEWEST_ROW_DIGITS) {
            makeStatusLine(state.view, state.statusLine);
        } else {
            makeWideRowStatusLine(state.view, rowDigits, state.statusLine);
            split = static_cast<uint8_t>(STATUS_ROW_FIELD - KEYS_WORD_LENGTH);
        }
    }
    state.noticePending = false;
    const uint8_t extra = static_cast<uint8_t>(console.screenColumns() - SCREEN_COLUMNS);
    if (extra == 0) {
        console.writeCellRun(row, 0, state.statusLine, SCREEN_COLUMNS, STATUS_ATTRIBUTE);
        return;
    }
    // Wider: a notice runs on into the padding, the status line's Row= and
    // Col= move to the right end.
    console.writeCellRun(row, 0, state.statusLine, split, STATUS_ATTRIBUTE);
    pad(console, row, split, extra, STATUS_ATTRIBUTE);
    console.writeCellRun(row, static_cast<uint8_t>(split + extra), state.statusLine + split,
                         static_cast<uint8_t>(SCREEN_COLUMNS - split), STATUS_ATTRIBUTE);
    if (split == SCREEN_COLUMNS) console.setCursor(row, lastColumn(viewer));
}

void noteWriteFailure(Viewer& viewer, const char* reason) {
    ViewerState& state = viewer.state;
    // The prefix, the reason from the prefix's end on, spaces after the reason.
    const char* text = FAILURE_PREFIX;
    for (uint8_t i = 0; i < SCREEN_COLUMNS; ++i) {
        // The prefix has 14 characters without its NUL, so the switch comes at column 14, before
        // that NUL is read, and leaves 66 columns for the reason.
        if (i == sizeof FAILURE_PREFIX - 1) text = reason;
        state.statusLine[i] = *text != 0 ? static_cast<uint8_t>(*text++) : ' ';
    }
    state.noticePending = true;
}

void scrollTextUp(Viewer& viewer) {
    viewer.console.scrollUp(1, 1, 0, windowRows(viewer), lastColumn(viewer),
                            viewer.state.view.attribute);
}

void scrollTextDown(Viewer& viewer) {
    viewer.console.scrollDown(1, 1, 0, windowRows(viewer), lastColumn(viewer),
                              viewer.state.view.attribute);
}

}  // namespace selfdoc
