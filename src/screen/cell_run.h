// The one way the viewer writes a run of cells: the header, the status
// line, the notice and the input fields all go through it.
#pragma once

#include <stdint.h>

#include "program/program_objects.h"

namespace selfdoc {

// Writes `count` cells, the characters from `bytes` in `attribute`, along
// row `row` from `column`: a cursor move and a one-cell write each, as the
// BIOS offers it. The cursor stays on the last cell written.
void writeCellRun(ProgramConsole& console, uint8_t row, uint8_t column, const uint8_t* bytes,
                  uint8_t count, uint8_t attribute);

}  // namespace selfdoc
