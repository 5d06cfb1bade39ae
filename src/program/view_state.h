// The view state: which line is on top, the sideways shift and the current
// attribute. Drawing reads it; commands change it.
#pragma once

#include <stdint.h>

namespace selfdoc {

constexpr uint8_t DEFAULT_ATTRIBUTE = 0x07;

// All zeros until runViewer sets the attribute to DEFAULT_ATTRIBUTE.
struct ViewState {
    int16_t topLine = 0;
    int16_t columnOffset = 0;
    uint8_t attribute = 0;
};

}  // namespace selfdoc
