// The DOS program's document image, read where it lies: in the program's
// own segment, right after the header line, laid out by selfdoc build for
// that very place. A text position is then its byte's offset in the
// segment, so that reading a byte is a single load. The same operations as
// DocumentImage, for the one image of the program.
#pragma once

#include <stdint.h>

#include "document/image_limits.h"
#include "document/little_endian.h"
#include "document/markup.h"

namespace selfdoc {

// The image's three header words (SEGMENT_IMAGE_HEADER_SIZE bytes), each read with
// one load from its fixed place.
struct [[gnu::packed]] SegmentImageHeader {
    uint16_t textLength;
    uint16_t lineCount;
    uint16_t lineTableOffset;
};
static_assert(sizeof(SegmentImageHeader) == SEGMENT_IMAGE_HEADER_SIZE);

}  // namespace selfdoc

// The image, from its header words on: the linker script places the symbol
// right after the header line, where selfdoc build appends the image.
extern "C" const selfdoc::SegmentImageHeader dosDocumentImage;

namespace selfdoc {

class SegmentImage {
public:
    // A text position is an offset in the one segment, a line index (or a
    // count of lines or of a line's bytes) 16 bits signed.
    using Position = uint16_t;
    using Line = int16_t;

    static Position textLength() { return dosDocumentImage.textLength; }
    static Line lineCount() { return static_cast<Line>(dosDocumentImage.lineCount); }
    static Position lineTableOffset() { return dosDocumentImage.lineTableOffset; }
    static Line lastLine() { return static_cast<Line>(lineCount() - 2); }
    static Position origin() { return offsetOf(text()); }
    // Row= and Go to line have four digits here: a segment holds fewer
    // than 32,767 lines, and the status line stays as it is.
    static constexpr uint8_t rowDigits() { return FEWEST_ROW_DIGITS; }

    static Position lineStart(Line line) {
        return readLittleEndian16(at(static_cast<Position>(lineTableOffset() + 2 * line)));
    }
    static uint8_t byteAt(Position position) { return *at(position); }
    // A character is a byte.
    static Position nextCharacter(Position position) { return static_cast<Position>(position + 1); }
    static Line charactersBetween(Position from, Position to) {
        return static_cast<Line>(to - from);
    }

    // The next code page 437 character the line at `position` shows
    // (document/markup.h's nextShown).
    static ShownByte nextShownCharacter(Position& position, uint8_t& attribute) {
        return ShownByte{nextShown(SegmentImage{}, position, attribute)};
    }
    static const uint8_t* text() {
        return reinterpret_cast<const uint8_t*>(&dosDocumentImage) + SEGMENT_IMAGE_HEADER_SIZE;
    }

private:
    // The program's pointers are offsets in its one segment (DS = CS).
    static const uint8_t* at(uint16_t offset) {
        return reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(offset));
    }
    static uint16_t offsetOf(const uint8_t* pointer) {
        return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer));
    }
};

}  // namespace selfdoc
