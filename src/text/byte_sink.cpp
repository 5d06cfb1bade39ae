/*
 * Turns text and numbers into runs of bytes, each passed to the derived class's write in one call.
 */
#include "text/byte_sink.h"

#include <string.h>

namespace selfdoc {

void ByteSink::append(const char* text) { write(text, strlen(text)); }

void ByteSink::appendNumber(uint32_t value) {
    // Room for the longest value, 4294967295; digits fill it from the end.
    char digits[10];
    size_t count = 0;
    do {
        digits[sizeof digits - 1 - count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    write(digits + sizeof digits - count, count);
}

}  // namespace selfdoc
