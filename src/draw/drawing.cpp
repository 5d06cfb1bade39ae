#include "draw/drawing.h"

#include "program/program_objects.h"
#include "text/decimal_digits.h"

namespace selfdoc {
namespace {

constexpr uint8_t ROW_DIGITS = 67;
constexpr uint8_t COLUMN_DIGITS = 76;
constexpr char FAILURE_PREFIX[] = "Write failed: ";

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
    for (uint8_t column = 0; column < columns; ++column) {
        console.setCursor(row, column);
        const uint8_t byte = nextShown(viewer.image, position, attribute);
        if (byte == CR || byte == LF) return;
        console.writeCell(byte, attribute, 1);
    }
}

void drawTextRow(Viewer& viewer, LineIndex line, uint8_t row) {
    const ProgramImage& image = viewer.image;
    TextPosition position = image.lineStart(line);
    // The raw bytes of a line hold no CR or LF before its closing CR LF.
    for (LineIndex skipped = 0; skipped < viewer.state.view.columnOffset; ++skipped)
        if (image.byteAt(position++) == CR) return;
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
    const uint8_t extra = static_cast<uint8_t>(console.screenColumns() - SCREEN_COLUMNS);
    if (extra == 0) {
        if (!state.noticePending) makeStatusLine(state.view, state.statusLine);
        state.noticePending = false;
        console.writeCellRun(row, 0, state.statusLine, SCREEN_COLUMNS, STATUS_ATTRIBUTE);
        return;
    }
    // Wider: a notice runs on into the padding, the status line's Row= and
    // Col= move to the right end.
    const uint8_t split = state.noticePending ? SCREEN_COLUMNS : STATUS_ROW_FIELD;
    if (!state.noticePending) makeStatusLine(state.view, state.statusLine);
    state.noticePending = false;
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
