#include "document/markup.h"

namespace selfdoc {

bool isHexDigit(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

uint8_t hexValue(uint8_t c) { return static_cast<uint8_t>((c <= '9' ? c : c - 7) & 0x0F); }

}  // namespace selfdoc
