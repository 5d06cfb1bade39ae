#include "console/sgr.h"

namespace selfdoc {

uint8_t ansiColour(uint8_t pcColour) {
    static constexpr uint8_t MAP[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return MAP[pcColour & 7];
}

std::string sgrForAttribute(uint8_t attribute) {
    const uint8_t foreground = attribute & 0x0F;
    const uint8_t background = (attribute >> 4) & 0x07;
    std::string out = "\x1b[0;";
    out += std::to_string((foreground & 8 ? 90 : 30) + ansiColour(foreground));
    out += ';';
    out += std::to_string(40 + ansiColour(background));
    if (attribute & 0x80) out += ";5";
    out += 'm';
    return out;
}

}  // namespace selfdoc
