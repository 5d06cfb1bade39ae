// The header line a document is shown with: its banner centred between two
// NUL cells. The builder stores it beside the document image; the viewer
// draws it on the top row.
#pragma once

#include <stdint.h>

namespace selfdoc {

constexpr uint8_t BANNER_LENGTH = 78;
constexpr uint8_t HEADER_LENGTH = BANNER_LENGTH + 2;

// The header line: NUL, the 78-byte banner, NUL.
struct HeaderText {
    uint8_t bytes[HEADER_LENGTH];
};

// Builds the header line from a banner of up to 78 bytes, centred and padded
// with spaces.
HeaderText makeHeaderText(const uint8_t* banner, uint16_t length);

}  // namespace selfdoc
