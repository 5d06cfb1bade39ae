/*
 * Centres a banner between two NUL cells, cutting it at 78 bytes.
 */
#include "document/header_text.h"

namespace selfdoc {

HeaderText makeHeaderText(const uint8_t* banner, uint16_t length) {
    HeaderText header{};
    if (length > BANNER_LENGTH) length = BANNER_LENGTH;
    // An odd space goes to the right: length 75 gives lead 1 and two spaces after.
    const uint16_t lead = static_cast<uint16_t>((BANNER_LENGTH - length) / 2);
    for (uint16_t i = 0; i < BANNER_LENGTH; ++i) {
        const bool inBanner = i >= lead && i < lead + length;
        header.bytes[1 + i] = inBanner ? banner[i - lead] : ' ';
    }
    return header;
}

}  // namespace selfdoc
