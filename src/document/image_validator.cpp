/*
 * Decides whether a block of bytes is a well-formed document image, and answers with the first
 * problem met. For a hosted image, checkImageFrame settles the header, the exact size and both
 * ends of the line table without walking the lines. validateImage runs it first, because its own
 * reads rely on the sizes proved there, then has checkLines compare every table entry with the
 * line starts found in the text. validateSegmentImage does its own header checks and shares that
 * walk, handing it a reader that turns segment positions into text indexes.
 */
#include "document/image_validator.h"

#include "document/document_image.h"
#include "document/little_endian.h"

namespace selfdoc {
namespace {

// Keeps the pointer and copies nothing, so `text` must outlive the result; the callers here pass
// string literals.
ImageCheck problem(const char* text, int32_t entry = -1) { return ImageCheck{text, entry}; }

static_assert(IMAGE_FORMAT_VERSION == 3, "the problems below name the version");

// Checks that entries 0 to `count - 1` of the table at `table` (words of
// `wordSize` bytes, positions from `origin`) each start a line of `text`
// ended by CR LF, and that the text after the last one holds no line end.
template <typename ReadEntry>
ImageCheck checkLines(const uint8_t* text, size_t textLength, int32_t count, ReadEntry entryAt) {
    size_t lineBegin = 0;  // text index where the current line starts
    for (int32_t entry = 0; entry < count; ++entry) {
        size_t position = 0;
        // A false answer from entryAt rejects the entry before its position is looked at. With the
        // text "ab", CR LF and then the end line, entry 0 must give 0 and entry 1 must give 4.
        if (!entryAt(entry, position) || position != lineBegin)
            return problem(entry == 0 ? "the first line-table entry is not the first text byte"
                                      : "a line-table entry is not at a line start",
                           entry);
        // The last entry is the end line, which has no CR LF; lineBegin stays at its start for the
        // scan after the loop.
        if (entry == count - 1) break;
        size_t end = lineBegin;
        while (end < textLength && text[end] != CR && text[end] != LF) ++end;
        // The bounds test comes first: it catches a line that runs to the end of the text and a CR
        // that is its last byte, so text[end + 1] is read only inside the text.
        if (end + 1 >= textLength || text[end] != CR || text[end + 1] != LF)
            return problem("a line does not end with CR LF", entry);
        lineBegin = end + 2;
    }
    for (size_t i = lineBegin; i < textLength; ++i)
        if (text[i] == CR || text[i] == LF)
            return problem("the end line holds a line end", count - 1);
    return ImageCheck{nullptr, -1};
}

}  // namespace

ImageCheck checkImageFrame(const uint8_t* bytes, size_t size) {
    if (size < IMAGE_HEADER_SIZE) return problem("the image is shorter than its header");
    for (int i = 0; i < 4; ++i)
        if (bytes[i] != IMAGE_MARK[i])
            return problem("the image does not start with selfdoc's image mark \"SDIM\"");
    const uint32_t version = readLittleEndian32(bytes + 4);
    // Tested before the later words are read, since their meaning belongs to this version.
    if (version != IMAGE_FORMAT_VERSION) {
        ImageCheck check = problem(version > IMAGE_FORMAT_VERSION
                                       ? "its image is of a newer format than version 3, the one "
                                         "this viewer reads"
                                       : "its image is of a format older than version 3, the one "
                                         "this viewer reads");
        check.unknownVersion = version;
        return check;
    }
    const uint32_t textLength = readLittleEndian32(bytes + 8);
    const uint32_t lineCount = readLittleEndian32(bytes + 12);
    if (lineCount < 1) return problem("the line count is below 1");
    // The extra one is the end line's entry. The limit also keeps the count within int32_t for the
    // casts here and in validateImage.
    if (lineCount > HOSTED_MAX_LINES + 1) return problem("the line count is above the limit");
    // Summed in 64 bits, as a text length near 4 GiB would wrap a 32-bit sum and could match a
    // small file. For 10 text bytes and 2 entries: 16 + 10 + 8 + 4 = 38.
    const uint64_t expected = IMAGE_HEADER_SIZE + uint64_t{textLength} + 4 * uint64_t{lineCount} +
                              IMAGE_CLOSING_MARK_SIZE;
    if (size < expected) return problem("the image is shorter than its header words say");
    if (size > expected) return problem("the image is longer than its header words say");
    for (uint32_t i = 0; i < IMAGE_CLOSING_MARK_SIZE; ++i)
        if (bytes[size - IMAGE_CLOSING_MARK_SIZE + i] != IMAGE_MARK[i])
            return problem("the image does not end with its closing mark: it was cut short");

    // The size now matches the header exactly, so the text and the whole table lie within `bytes`.
    const uint8_t* text = bytes + IMAGE_HEADER_SIZE;
    const uint8_t* table = text + textLength;
    const int32_t last = static_cast<int32_t>(lineCount - 1);
    if (readLittleEndian32(table) != 0)
        return problem("the first line-table entry is not the first text byte", 0);
    const uint32_t endLine = readLittleEndian32(table + 4 * size_t(last));
    if (endLine > textLength) return problem("a line-table entry is not at a line start", last);
    // With a single entry, the end line is the first one, already known to be 0. Otherwise three
    // shown lines, say, need endLine to be at least 6; this bound also keeps endLine - 2 from
    // wrapping.
    if (last > 0) {
        // Every shown line takes at least its CR LF.
        if (endLine < 2 * uint64_t(last) || text[endLine - 2] != CR || text[endLine - 1] != LF)
            return problem("a line-table entry is not at a line start", last);
    }
    for (size_t i = endLine; i < textLength; ++i)
        if (text[i] == CR || text[i] == LF) return problem("the end line holds a line end", last);
    return ImageCheck{nullptr, -1};
}

ImageCheck validateImage(const uint8_t* bytes, size_t size) {
    const ImageCheck frame = checkImageFrame(bytes, size);
    if (!frame.ok()) return frame;
    const uint32_t textLength = readLittleEndian32(bytes + 8);
    const auto lineCount = static_cast<int32_t>(readLittleEndian32(bytes + 12));
    const uint8_t* text = bytes + IMAGE_HEADER_SIZE;
    const uint8_t* table = text + textLength;
    return checkLines(text, textLength, lineCount, [&](int32_t entry, size_t& position) {
        position = readLittleEndian32(table + 4 * size_t(entry));
        return true;
    });
}

ImageCheck validateSegmentImage(const uint8_t* bytes, size_t size) {
    if (size < SEGMENT_IMAGE_HEADER_SIZE) return problem("the image is shorter than its header");
    const uint16_t textLength = readLittleEndian16(bytes);
    // Read as signed, so a count above 0x7FFF turns negative and fails the test for below 1.
    const int16_t lineCount = static_cast<int16_t>(readLittleEndian16(bytes + 2));
    const uint16_t tableOffset = readLittleEndian16(bytes + 4);
    if (lineCount < 1) return problem("the line count is below 1");
    const size_t expected = SEGMENT_IMAGE_HEADER_SIZE + size_t{textLength} + 2 * size_t(lineCount);
    if (size < expected) return problem("the image is shorter than its header words say");
    if (size > expected) return problem("the image is longer than its header words say");
    if (tableOffset < textLength) return problem("the line table offset lies before the text");
    // The segment position of the first text byte: a table at 1100 behind 100 bytes of text gives
    // 1000, so a stored 1000 is text index 0. The test above keeps the subtraction from wrapping.
    const uint16_t origin = static_cast<uint16_t>(tableOffset - textLength);
    if (size_t{origin} + textLength + 2 * size_t(lineCount) > SEGMENT_SIZE)
        return problem("the image does not fit in its 64 KiB segment");

    const uint8_t* text = bytes + SEGMENT_IMAGE_HEADER_SIZE;
    const uint8_t* table = text + textLength;
    return checkLines(text, textLength, lineCount, [&](int32_t entry, size_t& position) {
        const uint16_t stored = readLittleEndian16(table + 2 * size_t(entry));
        // Wraps when the stored word lies before origin, but the false returned then makes
        // checkLines reject the entry without using it.
        position = size_t{stored} - origin;
        return stored >= origin;
    });
}

}  // namespace selfdoc
