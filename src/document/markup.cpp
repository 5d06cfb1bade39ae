/*
 * Turns one hex digit into its value.
 */
#include "document/markup.h"

namespace selfdoc {

uint8_t hexDigitValue(uint8_t c) {
    // Bytes below '0' wrap to large values, so one comparison checks both bounds.
    const uint8_t digit = static_cast<uint8_t>(c - '0');
    if (digit <= 9) return digit;
    const uint8_t letter = static_cast<uint8_t>((c | 0x20) - 'a');  // either case
    if (letter <= 5) return static_cast<uint8_t>(letter + 10);
    return NOT_HEX_DIGIT;
}

}  // namespace selfdoc
