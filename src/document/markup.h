// Reading the markup of a document's text: colour codes, label marks and
// doubled tildes. Written once for every kind of image: `Image` is any type
// that names its text position type `Position` and answers byteAt(position)
// (DocumentImage, or the DOS program's image in its own segment).
#pragma once

#include <stdint.h>

namespace selfdoc {

constexpr uint8_t CR = 0x0D;
constexpr uint8_t LF = 0x0A;
constexpr uint8_t TILDE = 0x7E;

// What hexDigitValue answers for a byte that is no hex digit.
constexpr uint8_t NOT_HEX_DIGIT = 0xFF;

// The value of the hex digit `c` ("0" to "9", "A" to "F", "a" to "f"), or
// NOT_HEX_DIGIT.
uint8_t hexDigitValue(uint8_t c);
inline bool isHexDigit(uint8_t c) { return hexDigitValue(c) != NOT_HEX_DIGIT; }

// What hexPairValue answers when the two bytes are not both hex digits.
constexpr uint16_t NOT_HEX_PAIR = 0x100;

// The value of the two hex digits at `position` and after it, or
// NOT_HEX_PAIR.
template <class Image>
uint16_t hexPairValue(const Image& image, typename Image::Position position) {
    const uint8_t high = hexDigitValue(image.byteAt(position));
    if (high == NOT_HEX_DIGIT) return NOT_HEX_PAIR;
    const uint8_t low =
        hexDigitValue(image.byteAt(static_cast<typename Image::Position>(position + 1)));
    if (low == NOT_HEX_DIGIT) return NOT_HEX_PAIR;
    return static_cast<uint16_t>(high << 4 | low);
}

// Takes the next character a line shows from `position`: markup that takes
// no cell is passed over (colour codes set `attribute`), "~~" gives one
// tilde, and so on. Answers the character, or CR or LF at the line's end,
// and leaves `position` after what it took.
template <class Image>
uint8_t nextShown(const Image& image, typename Image::Position& position, uint8_t& attribute) {
    using Position = typename Image::Position;
    uint8_t byte = image.byteAt(position++);
    while (byte == TILDE) {
        const uint8_t next = image.byteAt(position);
        if (next == TILDE) {
            ++position;  // "~~": one tilde
            break;
        }
        if (next == '#') {
            position = static_cast<Position>(position + 2);  // a label mark
            byte = image.byteAt(position++);
            continue;
        }
        const uint8_t high = hexDigitValue(next);
        if (high == NOT_HEX_DIGIT) break;  // any other byte: the tilde itself is shown
        const uint8_t low = hexDigitValue(image.byteAt(static_cast<Position>(position + 1)));
        if (low == NOT_HEX_DIGIT) {
            ++position;  // a lone hex digit is shown in the tilde's place
            return next;
        }
        attribute = static_cast<uint8_t>(high << 4 | low);  // a colour code
        position = static_cast<Position>(position + 2);
        byte = image.byteAt(position++);
    }
    return byte;
}

// A character a code page 437 line shows (the DOS program's): one byte,
// one cell, or CR or LF at the line's end.
struct ShownByte {
    static constexpr uint8_t width = 1;
    uint8_t byte;

    bool lineEnd() const { return byte == CR || byte == LF; }
};

// Applies the opening colour code (a tilde and two hex digits at the text's
// first bytes) to `attribute`, if the text has one.
template <class Image>
void applyOpeningColour(const Image& image, uint8_t& attribute) {
    if (image.textLength() < 3 || image.byteAt(image.origin()) != TILDE) return;
    const uint16_t colour =
        hexPairValue(image, static_cast<typename Image::Position>(image.origin() + 1));
    if (colour != NOT_HEX_PAIR) attribute = static_cast<uint8_t>(colour);
}

}  // namespace selfdoc
