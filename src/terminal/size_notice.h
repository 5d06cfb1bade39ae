// The notice a terminal too small for the screen gets instead of it: one
// sentence that says what is needed, what this terminal is, and how to go
// on or quit, broken between words into lines that fit the terminal's
// width. A figure and its sign stay on one line ("80 × 24"). A pure unit.
#pragma once

#include <stdint.h>

#include "text/byte_sink.h"

namespace selfdoc {

struct SizeNotice {
    uint32_t neededColumns;
    uint32_t neededRows;
    uint32_t columns;  // the terminal's
    uint32_t rows;
    bool utf8;  // × and — in UTF-8, else x and -
};

// Appends the notice, lines of at most `width` columns joined by CR LF (a
// word longer than the width gets a line of its own).
void appendSizeNotice(const SizeNotice& notice, int width, ByteSink& out);

}  // namespace selfdoc
