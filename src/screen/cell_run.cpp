/*
 * Pairs each one-cell write with its own cursor move, so a count of 0 leaves cursor and screen
 * untouched.
 */
#include "screen/cell_run.h"

namespace selfdoc {

void writeCellRun(ProgramConsole& console, uint8_t row, uint8_t column, const uint8_t* bytes,
                  uint8_t count, uint8_t attribute) {
    for (uint8_t i = 0; i < count; ++i) {
        console.setCursor(row, static_cast<uint8_t>(column + i));
        console.writeCell(bytes[i], attribute, 1);
    }
}

}  // namespace selfdoc
