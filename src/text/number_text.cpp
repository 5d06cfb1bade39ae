/*
 * Formats unsigned integers as text, with thousands separators or in hexadecimal.
 */
#include "text/number_text.h"

#include <stdio.h>

namespace selfdoc {

std::string withSeparators(uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where the digits left are a multiple of three: 70000 gets it at i = 2, and
        // 100000 none at i = 0.
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

std::string hexByte(uint8_t value) {
    char text[8];
    snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value));
    return text;
}

std::string hexWord(uint32_t value) {
    // At most 0x, eight digits and the NUL: 11 bytes.
    char text[16];
    snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
    return text;
}

}  // namespace selfdoc
