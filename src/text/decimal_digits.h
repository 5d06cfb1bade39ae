// Decimal digits written into a text in place: the status line's row and
// column, the DOS console's error numbers. Freestanding.
#pragma once

#include <stdint.h>

namespace selfdoc {

// Writes the last `count` decimal digits of `value` to `out`, most
// significant first, with leading zeros.
void writeDecimalDigits(uint8_t* out, uint16_t value, uint8_t count);

// How many digits `value` has in decimal, without leading zeros (1 for 0).
uint8_t decimalDigitCount(uint16_t value);

}  // namespace selfdoc
