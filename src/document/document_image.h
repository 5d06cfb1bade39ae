// A read-only view over a hosted document image (format version 2,
// docs/image.md): its header, the text from position 0 and the table of line
// starts, each a 32-bit word.
#pragma once

#include <stdint.h>

#include "document/image_limits.h"
#include "document/little_endian.h"
#include "document/markup.h"
#include "text/grapheme_clusters.h"

namespace selfdoc {

// The bytes that close every image's text: the end line, which is never
// shown.
constexpr char IMAGE_END_LINE[] = "END";
constexpr uint16_t IMAGE_END_LINE_LENGTH = sizeof IMAGE_END_LINE - 1;

// What a UTF-8 line shows next: a grapheme cluster, `length` bytes of the
// text (cut to 255 for a pathological one, which a cell cuts further) that
// take `width` cells (0 for a format or control character that shows
// nothing), or the line's end.
struct ShownCluster {
    const uint8_t* bytes;
    uint8_t length;
    uint8_t width;
    bool end;

    bool lineEnd() const { return end; }
    // A byte of ASCII, drawn as its code page 437 glyph (a control byte's too).
    bool ascii() const { return length == 1 && bytes[0] < 0x80; }
};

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

    // The position of the character after the one at `position`: a UTF-8
    // sequence is one character (the sideways shift and the searches step
    // over characters as stored, as over a code page 437 document's bytes).
    Position nextCharacter(Position position) const {
        do ++position;
        while ((byteAt(position) & 0xC0) == 0x80);
        return position;
    }
    // The characters from `from` up to `to`.
    Line charactersBetween(Position from, Position to) const {
        Line characters = 0;
        for (; from < to; ++from) characters += (byteAt(from) & 0xC0) != 0x80;
        return characters;
    }

    // The markup readers of document/markup.h on this image.
    uint8_t nextShown(Position& position, uint8_t& attribute) const {
        return selfdoc::nextShown(*this, position, attribute);
    }
    // The next character the line at `position` shows, markup passed over
    // as nextShown passes it: the grapheme cluster it starts (text is
    // UTF-8); `position` is left after it.
    ShownCluster nextShownCharacter(Position& position, uint8_t& attribute) const {
        const uint8_t byte = nextShown(position, attribute);
        const Position start = position - 1;  // where nextShown found the byte it answers
        if (byte == CR || byte == LF) return ShownCluster{text() + start, 1, 0, true};
        // A byte of ASCII followed by another is a cluster of its own (most
        // of any text); so is a control byte, which no mark joins.
        if (byte < 0x80 && (byte < 0x20 || byte == 0x7F || byteAt(position) < 0x80))
            return ShownCluster{text() + start, 1, 1, false};
        const GraphemeCluster cluster = firstGraphemeCluster(
            reinterpret_cast<const char*>(text() + start), textLength() - start);
        position = static_cast<Position>(start + cluster.length);
        return ShownCluster{text() + start,
                            static_cast<uint8_t>(cluster.length < 0xFF ? cluster.length : 0xFF),
                            cluster.width, false};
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
