/*
 * Splits 16-bit numbers into decimal digits by repeated division by ten.
 */
#include "text/decimal_digits.h"

namespace selfdoc {

void writeDecimalDigits(uint8_t* out, uint16_t value, uint8_t count) {
    // Runs from the last digit back: with count 3, 1234 gives 234 and 7 gives 007.
    for (uint8_t i = count; i > 0; --i) {
        out[i - 1] = static_cast<uint8_t>('0' + value % 10);
        value = static_cast<uint16_t>(value / 10);
    }
}

uint8_t decimalDigitCount(uint16_t value) {
    uint8_t digits = 1;
    for (; value >= 10; value = static_cast<uint16_t>(value / 10)) ++digits;
    return digits;
}

}  // namespace selfdoc
