// A read-only view over a document image: three header words, the text and
// the table of line starts. Positions are 16-bit offsets in the segment the
// image was laid out for; the view maps them back to its bytes.
#pragma once

#include <stdint.h>

#include "document/little_endian.h"
#include "document/markup.h"

namespace selfdoc {

constexpr uint16_t IMAGE_HEADER_SIZE = 6;

// Limits of an image, which lives in one 64 KiB segment.
constexpr uint32_t MAX_TEXT_LENGTH = 0xFFFF;
constexpr uint32_t MAX_LINE_COUNT = 0x7FFF;  // line-table entries, end line included
constexpr uint32_t SEGMENT_SIZE = 0x10000;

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

    Position textLength() const { return word(0); }
    Line lineCount() const { return static_cast<int16_t>(word(2)); }
    Position lineTableOffset() const { return word(4); }
    // Index of the last line that is shown and searched; the end line follows it.
    Line lastLine() const { return lineCount() - 2; }
    // Position of the first text byte.
    Position origin() const { return static_cast<uint16_t>(lineTableOffset() - textLength()); }

    // Position of the first byte of line `line`, 0 <= line < lineCount.
    Position lineStart(Line line) const;
    uint8_t byteAt(Position position) const {
        return image_[IMAGE_HEADER_SIZE + static_cast<uint16_t>(position - origin())];
    }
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
    uint16_t word(uint16_t offset) const { return readLittleEndian16(image_ + offset); }
    const uint8_t* image_;
};

}  // namespace selfdoc
