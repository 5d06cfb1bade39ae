// The console of the web program: the screen kept in memory, which the
// page draws from, keys from the page's script and the web file services.
// Freestanding: it runs in WebAssembly with no library.
#pragma once

#include "console/hosted_console.h"
#include "web/web_files.h"

namespace selfdoc {

// The page's script reads the screen's cells where they lie, in this
// layout (viewer.js, CELL_BYTES and the offsets beside it): 32 bytes a
// cell, row by row, each the code page 437 byte, the attribute, the
// cluster's length in bytes, its width in cells and its UTF-8.
static_assert(sizeof(Cell) == 32 && __builtin_offsetof(Cell, character) == 0 &&
                  __builtin_offsetof(Cell, attribute) == 1 &&
                  __builtin_offsetof(Cell, length) == 2 && __builtin_offsetof(Cell, width) == 3 &&
                  __builtin_offsetof(Cell, text) == 4,
              "viewer.js reads the cells in this layout");

// Pairs the in-memory screen with the page's keys and file services.
class WebConsole final : public HostedConsole {
public:
    explicit WebConsole(WebFiles& files) : HostedConsole(files) {}

    // The page always has another key to give, however long it waits.
    bool readKey(Key& key) override;
    void terminate() override;

    // The 25 x 80 cells, row by row, with nothing between them.
    const Cell* cells() const { return &screen_.cell(0, 0); }
    // The cursor as row * 256 + column.
    uint32_t packedCursor() const {
        const CursorPosition cursor = screen_.getCursor();
        return static_cast<uint32_t>(cursor.row << 8 | cursor.column);
    }
};

}  // namespace selfdoc
