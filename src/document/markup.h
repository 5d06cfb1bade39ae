// Reading the markup of a document's text: colour codes, label marks and
// doubled tildes. Written once for every kind of image: `Image` is any type
// that answers byteAt(position) for a text position (DocumentImage, or the
// DOS program's image in its own segment).
#pragma once

#include <stdint.h>

namespace selfdoc {

constexpr uint8_t CR = 0x0D;
constexpr uint8_t LF = 0x0A;
constexpr uint8_t TILDE = 0x7E;

bool isHexDigit(uint8_t c);
// The value of a hex digit: c & 0x0F up to "9", (c - 7) & 0x0F above it.
uint8_t hexValue(uint8_t c);

// When the bytes at `position` and after it are both hex digits, sets
// `attribute` to their value and answers the position after the pair;
// otherwise leaves `attribute` and answers `position`.
template <class Image>
uint16_t parseHexPair(const Image& image, uint16_t position, uint8_t& attribute) {
    const uint8_t high = image.byteAt(position);
    if (!isHexDigit(high)) return position;
    const uint8_t low = image.byteAt(static_cast<uint16_t>(position + 1));
    if (!isHexDigit(low)) return position;
    attribute = static_cast<uint8_t>(hexValue(high) * 16 + hexValue(low));
    return static_cast<uint16_t>(position + 2);
}

// Takes the next character a line shows from `position`: markup that takes
// no cell is passed over (colour codes set `attribute`), "~~" gives one
// tilde, and so on. Answers the character, or CR or LF at the line's end,
// and leaves `position` after what it took.
template <class Image>
uint8_t nextShown(const Image& image, uint16_t& position, uint8_t& attribute) {
    uint8_t byte = image.byteAt(position++);
    while (byte == TILDE) {
        const uint8_t next = image.byteAt(position);
        if (next == TILDE) {
            ++position;  // "~~": one tilde
            break;
        }
        if (next == '#') {
            position = static_cast<uint16_t>(position + 2);  // a label mark
            byte = image.byteAt(position++);
            continue;
        }
        if (!isHexDigit(next)) break;  // any other byte: the tilde itself is shown
        const uint16_t after = parseHexPair(image, position, attribute);
        if (after == position) {
            ++position;  // a lone hex digit is shown in the tilde's place
            return next;
        }
        position = after;  // a colour code
        byte = image.byteAt(position++);
    }
    return byte;
}

// Applies the opening colour code (a tilde and two hex digits at the text's
// first bytes) to `attribute`, if the text has one.
template <class Image>
void applyOpeningColour(const Image& image, uint8_t& attribute) {
    if (image.textLength() >= 3 && image.byteAt(image.origin()) == TILDE)
        parseHexPair(image, static_cast<uint16_t>(image.origin() + 1), attribute);
}

}  // namespace selfdoc
