/*
 * Turns a PC attribute byte into one complete SGR sequence.
 */
#include "console/sgr.h"

namespace selfdoc {

uint8_t ansiColour(uint8_t pcColour) {
    // Swaps bits 0 and 2: 1 becomes 4, 6 becomes 3.
    static constexpr uint8_t MAP[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return MAP[pcColour & 7];
}

void appendSgr(uint8_t attribute, ByteSink& out) {
    const uint8_t foreground = attribute & 0x0F;
    const uint8_t background = (attribute >> 4) & 0x07;
    out.append("\x1b[0;");
    // Attribute 0x1E gives 93;44, as ansiColour ignores the bit that chose 90.
    out.appendNumber(static_cast<uint32_t>((foreground & 8 ? 90 : 30) + ansiColour(foreground)));
    out.append(';');
    out.appendNumber(static_cast<uint32_t>(40 + ansiColour(background)));
    if (attribute & 0x80) out.append(";5");
    out.append('m');
}

}  // namespace selfdoc
