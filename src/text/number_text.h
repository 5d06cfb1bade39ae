// Numbers as people read them in messages.
#pragma once

#include <stdint.h>

#include <string>

namespace selfdoc {

// 70000 -> "70,000".
std::string withSeparators(uint64_t value);

// 0x0D -> "0x0D".
std::string hexByte(uint8_t value);
// 0x100 -> "0x0100"; a value above 0xFFFF gets the digits it needs.
std::string hexWord(uint32_t value);

}  // namespace selfdoc
