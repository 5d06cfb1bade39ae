// A read-only view over a hosted document image (format version 2,
// docs/image.md): its header, the text from position 0 and the table of line
// starts, each a 32-bit word.
#pragma once

#include <stdint.h>

#include "document/image_limits.h"
#include "document/little_endian.h"
#include "document/markup.h"

namespace selfdoc {

// The bytes that close every image's text: the end line, which is never
// shown.
constexpr char IMAGE_END_LINE[] = "END";
constexpr uint16_t IMAGE_END_LINE_LENGTH = sizeof IMAGE_END_LINE - 1;

class DocumentImage {
public:
    // A text position and a line index (or a count of lines or of a line's
    // bytes): the types the viewer core reads this image with.
    using Position = uint32_t;
    using Line = int32_t;

    // `image` points at the first header word. The image must have been
    // checked by validateImage (or made by the image writer).
    constexpr explicit DocumentImage(const uint8_t* image) : image_(image) {}

    Position textLength() const { return word(8); }
    Line lineCount() const { return static_cast<Line>(word(12)); }
    // Index of the last line that is shown and searched; the end line follows it.
    Line lastLine() const { return lineCount() - 2; }
    // Position of the first text byte.
    static constexpr Position origin() { return 0; }
    // How many digits Row= shows and Go to line takes: as many as the
    // count of the document's lines has, and at least FEWEST_ROW_DIGITS.
    uint8_t rowDigits() const {
        uint8_t digits = 1;
        for (uint32_t lines = static_cast<uint32_t>(lastLine() + 1); lines >= 10; lines /= 10)
            ++digits;
        return digits < FEWEST_ROW_DIGITS ? FEWEST_ROW_DIGITS : digits;
    }

    // Position of the first byte of line `line`, 0 <= line < lineCount. A
    // shown line starts at the latest at the CR that ends the last one, so
    // that a damaged table which the stub's quick check let pass
    // (checkImageFrame) shows wrong lines but never sends a reader, which
    // stops at a line's CR, past the text.
    Position lineStart(Line line) const;
    uint8_t byteAt(Position position) const { return image_[IMAGE_HEADER_SIZE + position]; }
    // The stored text, `textLength` bytes.
    const uint8_t* text() const { return image_ + IMAGE_HEADER_SIZE; }

    // The markup readers of document/markup.h on this image.
    uint8_t nextShown(Position& position, uint8_t& attribute) const {
        return selfdoc::nextShown(*this, position, attribute);
    }
    void applyOpeningColour(uint8_t& attribute) const {
        selfdoc::applyOpeningColour(*this, attribute);
    }

private:
    uint32_t word(uint32_t offset) const { return readLittleEndian32(image_ + offset); }
    uint32_t entry(Line line) const {
        return word(IMAGE_HEADER_SIZE + textLength() + 4 * static_cast<uint32_t>(line));
    }
    const uint8_t* image_;
};

}  // namespace selfdoc
