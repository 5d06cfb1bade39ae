// The console services the viewer draws and reads keys through.
// Every backend (the memory console here, the terminal, Windows, web and DOS
// consoles in their platforms' folders) binds these operations exactly as
// the PC BIOS video and keyboard services and the DOS file services behave.
#pragma once

#include <stdint.h>

#include "console/file_services.h"

namespace selfdoc {

// The PC's text screen: the DOS program's and the web page's always, and
// the smallest a hosted console's screen is.
constexpr uint8_t SCREEN_ROWS = 25;
constexpr uint8_t SCREEN_COLUMNS = 80;
// The largest screen a hosted console keeps: a terminal or console window
// larger than this shows the screen in its top-left corner.
constexpr uint8_t MAX_SCREEN_ROWS = 100;
constexpr uint8_t MAX_SCREEN_COLUMNS = 255;

// A keystroke as a PC keyboard reports it: scan code and character code
// (0 for keys without a character).
struct Key {
    uint8_t scanCode;
    uint8_t character;
};

struct CursorPosition {
    uint8_t row;
    uint8_t column;
};

// The file services of a console are the write-out's (FileServices).
class Console : public FileServices {
public:
    // Whether the screen's size may change while the viewer runs: a
    // console that resizes its screen answers the key SCAN_RESIZE next.
    static constexpr bool SIZE_CHANGES = true;
    // The screen's size: 25 rows of 80 columns or more.
    virtual uint8_t screenRows() const = 0;
    virtual uint8_t screenColumns() const = 0;
    // The cursor moves there; later cell writes and teletype output start there.
    virtual void setCursor(uint8_t row, uint8_t column) = 0;
    virtual CursorPosition getCursor() = 0;
    // `count` copies of the character from the cursor rightwards along the
    // row; the cursor does not move.
    virtual void writeCell(uint8_t character, uint8_t attribute, uint16_t count) = 0;
    // A grapheme cluster, `length` bytes of UTF-8, at the cursor: `width`
    // cells of the row (1, or 2 for an East Asian wide character or an
    // emoji), in `attribute`; the cursor does not move. Writing over either
    // half of a wide cluster later blanks the other half; a wide cluster at
    // the last column shows as a blank. The hosted targets' documents are
    // drawn so; the DOS program's console has code page 437 bytes only.
    virtual void writeCluster(const uint8_t* utf8, uint8_t length, uint8_t width,
                              uint8_t attribute) = 0;
    // Writes `count` cells, the characters from `bytes` in `attribute`,
    // along row `row` from `column`: a cursor move and a one-cell write
    // each, as the BIOS offers it. The cursor stays on the last cell
    // written. The header, the status line, the notice and the input fields
    // are all drawn this way.
    void writeCellRun(uint8_t row, uint8_t column, const uint8_t* bytes, uint8_t count,
                      uint8_t attribute) {
        for (uint8_t i = 0; i < count; ++i) {
            setCursor(row, static_cast<uint8_t>(column + i));
            writeCell(bytes[i], attribute, 1);
        }
    }
    // Writes the character at the cursor, keeping the cell's attribute, and
    // advances one column; CR moves to column 0 of the row.
    virtual void teletype(uint8_t character) = 0;
    // Moves the window's content up (down) by `lines` rows, blanking the
    // uncovered rows in `fill`; 0 lines blanks the whole window.
    virtual void scrollUp(uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
                          uint8_t fill) = 0;
    virtual void scrollDown(uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
                            uint8_t fill) = 0;
    // Waits for a keystroke. Answers false when no key will ever come (the
    // key script ran out, the terminal closed); the viewer then ends.
    virtual bool readKey(Key& key) = 0;
    // Writes the text before the first "$" at the cursor; CR returns to
    // column 0, LF moves down one row; cells keep their attributes.
    virtual void printString(const char* text) = 0;
    // Ends the program; the screen keeps what it shows.
    virtual void terminate() = 0;

protected:
    ~Console() = default;
};

}  // namespace selfdoc
