// PC text attributes as terminal colour (SGR) sequences.
#pragma once

#include <stdint.h>

#include "text/byte_sink.h"

namespace selfdoc {

// The ANSI colour number of a PC colour number 0 to 7 (the PC's bit 0 is
// blue, ANSI's is red).
uint8_t ansiColour(uint8_t pcColour);

// Appends a full SGR sequence that sets this attribute from any state:
// reset, foreground 30-37 or 90-97, background 40-47, blink for bit 7.
void appendSgr(uint8_t attribute, ByteSink& out);

}  // namespace selfdoc
