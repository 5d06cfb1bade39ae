// A read-only view over a document image: three header words, the text and
// the table of line starts. Positions are 16-bit offsets in the segment the
// image was laid out for; the view maps them back to its bytes.
#pragma once

#include <stdint.h>

#include "document/little_endian.h"

namespace selfdoc {

constexpr uint16_t IMAGE_HEADER_SIZE = 6;
constexpr uint8_t CR = 0x0D;
constexpr uint8_t LF = 0x0A;
constexpr uint8_t TILDE = 0x7E;

bool isHexDigit(uint8_t c);
// The value of a hex digit: c & 0x0F up to "9", (c - 7) & 0x0F above it.
uint8_t hexValue(uint8_t c);

class DocumentImage {
public:
    // `image` points at the first header word. The image must have been
    // checked by validateImage (or made by the image writer).
    constexpr explicit DocumentImage(const uint8_t* image) : image_(image) {}

    uint16_t textLength() const { return word(0); }
    int16_t lineCount() const { return static_cast<int16_t>(word(2)); }
    uint16_t lineTableOffset() const { return word(4); }
    // Index of the last line that is shown and searched; the end line follows it.
    int16_t lastLine() const { return static_cast<int16_t>(lineCount() - 2); }
    // Segment position of the first text byte.
    uint16_t origin() const { return static_cast<uint16_t>(lineTableOffset() - textLength()); }

    // Position of the first byte of line `line`, 0 <= line < lineCount.
    uint16_t lineStart(int16_t line) const;
    uint8_t byteAt(uint16_t position) const {
        return image_[IMAGE_HEADER_SIZE + static_cast<uint16_t>(position - origin())];
    }
    // The stored text, `textLength` bytes.
    const uint8_t* text() const { return image_ + IMAGE_HEADER_SIZE; }

    // When the bytes at `position` and after it are both hex digits, sets
    // `attribute` to their value and answers the position after the pair;
    // otherwise leaves `attribute` and answers `position`.
    uint16_t parseHexPair(uint16_t position, uint8_t& attribute) const;
    // Takes the next character a line shows from `position`: markup that
    // takes no cell is passed over (colour codes set `attribute`), "~~"
    // gives one tilde, and so on. Answers the character, or CR or LF at the
    // line's end, and leaves `position` after what it took.
    uint8_t nextShown(uint16_t& position, uint8_t& attribute) const;
    // Applies the opening colour code (a tilde and two hex digits at the
    // text's first bytes) to `attribute`, if the text has one.
    void applyOpeningColour(uint8_t& attribute) const;

private:
    uint16_t word(uint16_t offset) const { return readLittleEndian16(image_ + offset); }
    const uint8_t* image_;
};

}  // namespace selfdoc
