#include "document/document_image.h"

namespace selfdoc {

bool isHexDigit(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

uint8_t hexValue(uint8_t c) {
    return static_cast<uint8_t>((c <= '9' ? c : c - 7) & 0x0F);
}

uint16_t DocumentImage::lineStart(int16_t line) const {
    const uint16_t entry = static_cast<uint16_t>(IMAGE_HEADER_SIZE + textLength() +
                                                 2 * static_cast<uint16_t>(line));
    return word(entry);
}

uint16_t DocumentImage::parseHexPair(uint16_t position, uint8_t& attribute) const {
    const uint8_t high = byteAt(position);
    if (!isHexDigit(high)) return position;
    const uint8_t low = byteAt(static_cast<uint16_t>(position + 1));
    if (!isHexDigit(low)) return position;
    attribute = static_cast<uint8_t>(hexValue(high) * 16 + hexValue(low));
    return static_cast<uint16_t>(position + 2);
}

uint8_t DocumentImage::nextShown(uint16_t& position, uint8_t& attribute) const {
    uint8_t byte = byteAt(position++);
    while (byte == TILDE) {
        const uint8_t next = byteAt(position);
        if (next == TILDE) {
            ++position;  // "~~": one tilde
            break;
        }
        if (next == '#') {
            position = static_cast<uint16_t>(position + 2);  // a label mark
            byte = byteAt(position++);
            continue;
        }
        if (!isHexDigit(next)) break;  // any other byte: the tilde itself is shown
        const uint16_t after = parseHexPair(position, attribute);
        if (after == position) {
            ++position;  // a lone hex digit is shown in the tilde's place
            return next;
        }
        position = after;  // a colour code
        byte = byteAt(position++);
    }
    return byte;
}

void DocumentImage::applyOpeningColour(uint8_t& attribute) const {
    if (textLength() >= 3 && byteAt(origin()) == TILDE)
        parseHexPair(static_cast<uint16_t>(origin() + 1), attribute);
}

}  // namespace selfdoc
