/*
 * Checks an image front to back and stops at the first problem. The header words are tested
 * against the size first, because the later reads of text and table rely on the lengths they give.
 * Then table and text are walked together, each entry having to match the line start found by
 * scanning the text.
 */
#include "document/image_validator.h"

#include "document/document_image.h"
#include "document/little_endian.h"

namespace selfdoc {
namespace {

ImageCheck problem(const char* text, int32_t entry = -1) { return ImageCheck{text, entry}; }

}  // namespace

ImageCheck validateImage(const uint8_t* bytes, size_t size) {
    if (size < IMAGE_HEADER_SIZE) return problem("the image is shorter than its header");
    const uint16_t textLength = readLittleEndian16(bytes);
    const int16_t lineCount = static_cast<int16_t>(readLittleEndian16(bytes + 2));
    const uint16_t tableOffset = readLittleEndian16(bytes + 4);
    // A stored word of 0x8000 or more reads as negative and is refused here, before the count is
    // widened to size_t.
    if (lineCount < 1) return problem("the line count is below 1");
    const size_t expected = IMAGE_HEADER_SIZE + size_t{textLength} + 2 * size_t(lineCount);
    if (size < expected) return problem("the image is shorter than its header words say");
    if (size > expected) return problem("the image is longer than its header words say");
    if (tableOffset < textLength) return problem("the line table offset lies before the text");
    const uint16_t origin = static_cast<uint16_t>(tableOffset - textLength);
    // Summed in size_t so that it cannot wrap at 16 bits; a table ending exactly at 0x10000 still
    // fits.
    if (size_t{origin} + textLength + 2 * size_t(lineCount) > 0x10000)
        return problem("the image does not fit in its 64 KiB segment");

    const uint8_t* text = bytes + IMAGE_HEADER_SIZE;
    const uint8_t* table = text + textLength;
    size_t lineBegin = 0;  // text index where the current line starts
    for (int32_t entry = 0; entry < lineCount; ++entry) {
        const uint16_t position = readLittleEndian16(table + 2 * size_t(entry));
        // The first test keeps the subtraction from wrapping.
        if (position < origin || size_t{position} - origin != lineBegin)
            return problem(entry == 0 ? "the first line-table entry is not the first text byte"
                                      : "a line-table entry is not at a line start",
                           entry);
        // The end line needs no CR LF; lineBegin stays at its start for the last loop.
        if (entry == lineCount - 1) break;
        size_t end = lineBegin;
        while (end < textLength && text[end] != CR && text[end] != LF) ++end;
        // The bound comes first, so both bytes read lie inside the text.
        if (end + 1 >= textLength || text[end] != CR || text[end + 1] != LF)
            return problem("a line does not end with CR LF", entry);
        lineBegin = end + 2;
    }
    for (size_t i = lineBegin; i < textLength; ++i)
        if (text[i] == CR || text[i] == LF)
            return problem("the end line holds a line end", lineCount - 1);
    return ImageCheck{nullptr, -1};
}

}  // namespace selfdoc
