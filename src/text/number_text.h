// Numbers as people read them in messages.
#pragma once

#include <stdint.h>

#include <string>

namespace selfdoc {

// 70000 -> "70,000".
std::string withSeparators(uint64_t value);

}  // namespace selfdoc
