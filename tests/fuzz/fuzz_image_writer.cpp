// The image writer on arbitrary bytes, in both encodings. Input: one flag
// byte (bit 0: code page 437 instead of UTF-8; bit 1: the next two bytes,
// little-endian, are the origin), then the document text.
//
// Every input ends in one of two ways, for the hosted image and for the DOS
// program's segment image each. Either the writer makes an image that
// validateImage (validateSegmentImage) accepts and whose lines, read back
// through DocumentImage (the segment's 16-bit positions), are the input's
// lines in the image's text form; or it answers an error with a message
// and, when the error is about a character, exactly the line and column of
// the first character that cannot be stored.
//
// The hosted image keeps the text in UTF-8 as written: a UTF-8 document's
// sequences as they are, a code page 437 document's bytes from 0x80 up as
// the UTF-8 of the characters they show and lower bytes as they are; only
// bytes that are not UTF-8 and a lone CR cannot be stored. The segment
// image holds a code page 437 byte a character, so a character code page
// 437 lacks, or one it would store as CR or LF, cannot be stored either.
// The expected lines are worked out here independently of the writer.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <optional>
#include <string_view>
#include <vector>

#include "authoring/image_writer.h"
#include "document/document_image.h"
#include "document/image_validator.h"
#include "document/little_endian.h"
#include "fuzz/checking_console.h"
#include "text/cp437.h"

namespace {

using namespace selfdoc;
using selfdoc::fuzz::fail;

// The lines the image should hold, or where the first bad character stands.
struct Expected {
    std::vector<std::vector<uint8_t>> lines;
    bool bad = false;
    size_t line = 0;    // 1-based
    size_t column = 0;  // 1-based, in characters
};

// Well-formed UTF-8 (RFC 3629): the length of the sequence at `p`, or 0.
size_t sequenceLength(const uint8_t* p, size_t left, char32_t& cp) {
    const uint8_t b0 = p[0];
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t length = 0;
    uint8_t low = 0x80, high = 0xBF;  // range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) low = 0xA0;
        if (b0 == 0xED) high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (left < length) return 0;
    if (p[1] < low || p[1] > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if ((p[i] & 0xC0) != 0x80) return 0;
    const uint8_t leadBits[5] = {0, 0, 0x1F, 0x0F, 0x07};
    cp = b0 & leadBits[length];
    for (size_t i = 1; i < length; ++i) cp = (cp << 6) | (p[i] & 0x3Fu);
    return length;
}

// The UTF-8 of `cp`, a character of Unicode's range that is no surrogate.
void appendUtf8Of(char32_t cp, std::vector<uint8_t>& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<uint8_t>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<uint8_t>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<uint8_t>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<uint8_t>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
    }
}

// The bytes the image stores for the character at `bytes` (`used` long);
// false when it cannot be stored. The bytes are one line's, without its
// line end.
bool storedForm(const uint8_t* bytes, size_t used, char32_t cp, Encoding encoding, bool hosted,
                std::vector<uint8_t>& out) {
    if (hosted) {
        if (encoding == Encoding::cp437 && bytes[0] >= 0x80) {
            appendUtf8Of(cp437ToUnicode(bytes[0]), out);
            return true;
        }
        if (bytes[0] == CR) return false;
        out.insert(out.end(), bytes, bytes + used);
        return true;
    }
    uint8_t stored = bytes[0];
    if (encoding == Encoding::utf8) {
        const std::optional<uint8_t> mapped = unicodeToCp437(cp);
        if (!mapped) return false;
        stored = *mapped;
    }
    if (stored == CR || stored == LF) return false;
    out.push_back(stored);
    return true;
}

// The lines of the hosted image (`hosted`) or of the segment image.
Expected expectedLines(std::string_view input, Encoding encoding, bool hosted) {
    Expected expected;
    const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
    size_t size = input.size();
    if (encoding == Encoding::utf8 && size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB &&
        bytes[2] == 0xBF) {
        bytes += 3;
        size -= 3;
    }
    size_t start = 0;
    while (start < size) {
        size_t end = start;
        while (end < size && bytes[end] != LF) ++end;
        size_t stop = end;  // the line's bytes are start..stop
        if (end < size && stop > start && bytes[stop - 1] == CR) --stop;
        std::vector<uint8_t> line;
        size_t column = 1;
        for (size_t i = start; i < stop; ++column) {
            char32_t cp = bytes[i];
            const size_t used =
                encoding == Encoding::utf8 ? sequenceLength(bytes + i, stop - i, cp) : 1;
            if (used == 0 || !storedForm(bytes + i, used, cp, encoding, hosted, line)) {
                expected.bad = true;
                expected.line = expected.lines.size() + 1;
                expected.column = column;
                return expected;
            }
            i += used;
        }
        expected.lines.push_back(std::move(line));
        start = end + 1;
    }
    return expected;
}

void checkMessage(const ImageError& error) {
    if (error.message.empty()) fail("an error without a message");
    for (const char c : error.message)
        if (c == '\n' || c == '\r' || c == 0) fail("an error message holds a control byte");
}

// A text with a character the image cannot store: the writer refuses it
// and names that character's place.
void checkRefusal(const ImageResult& result, const Expected& expected, const char* image) {
    if (result.ok()) {
        fprintf(stderr, "%s\n", image);
        fail("an image was made of a text with a bad character on line %ld column %ld",
             static_cast<long>(expected.line), static_cast<long>(expected.column));
    }
    checkMessage(*result.error);
    if (static_cast<size_t>(result.error->line) != expected.line ||
        static_cast<size_t>(result.error->column) != expected.column) {
        fprintf(stderr, "%s: the first bad character is in column %ld\n", image,
                static_cast<long>(expected.column));
        fail("the error names line %ld column %ld; the first bad character is on line %ld",
             result.error->line, result.error->column, static_cast<long>(expected.line));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t flags = data[0];
    size_t used = 1;
    const Encoding encoding = (flags & 1) != 0 ? Encoding::cp437 : Encoding::utf8;
    uint16_t origin = DEFAULT_ORIGIN;
    if ((flags & 2) != 0) {
        if (size < 3) return 0;
        origin = readLittleEndian16(data + 1);
        used = 3;
    }
    const std::string_view input(reinterpret_cast<const char*>(data + used), size - used);

    const ImageResult hosted = writeImage(input, encoding);
    const ImageResult segment = writeSegmentImage(input, encoding, origin);

    // The hosted image: no input the fuzzer makes comes near its limits.
    if (const Expected expected = expectedLines(input, encoding, true); expected.bad) {
        checkRefusal(hosted, expected, "a hosted image");
    } else {
        const uint64_t lineCount = expected.lines.size() + 1;
        uint64_t textLength = END_LINE.size();
        for (const auto& line : expected.lines) textLength += line.size() + 2;
        if (!hosted.ok()) {
            fprintf(stderr, "error: %s\n", hosted.error->message.c_str());
            fail("a storable text of %ld lines was refused",
                 static_cast<long>(expected.lines.size()));
        }
        {
            const selfdoc::fuzz::ExactBuffer image(hosted.image.data(), hosted.image.size());
            const ImageCheck check = validateImage(image.data(), image.size());
            if (!check.ok()) {
                fprintf(stderr, "problem: %s\n", check.problem);
                fail("validateImage refuses a written image (entry %ld)", check.entry);
            }
            const DocumentImage document(image.data());
            if (document.lineCount() != static_cast<int64_t>(lineCount))
                fail("the image has %ld line-table entries for %ld lines", document.lineCount(),
                     static_cast<long>(expected.lines.size()));
            if (document.textLength() != textLength)
                fail("textLength is %ld", document.textLength());
            for (DocumentImage::Line i = 0; i + 1 < document.lineCount(); ++i) {
                const std::vector<uint8_t>& want = expected.lines[static_cast<size_t>(i)];
                DocumentImage::Position position = document.lineStart(i);
                for (const uint8_t byte : want)
                    if (document.byteAt(position++) != byte) fail("line %ld reads back wrong", i);
                if (document.byteAt(position) != CR || document.byteAt(position + 1) != LF)
                    fail("line %ld does not end with CR LF where the input's line ends", i);
            }
            const DocumentImage::Position endLine = document.lineStart(document.lastLine() + 1);
            for (size_t k = 0; k < END_LINE.size(); ++k)
                if (document.byteAt(static_cast<DocumentImage::Position>(endLine + k)) !=
                    static_cast<uint8_t>(END_LINE[k]))
                    fail("the end line does not read END");
        }
    }

    // The segment image, and whether it breaks a 16-bit limit.
    const Expected expected = expectedLines(input, encoding, false);
    if (expected.bad) {
        checkRefusal(segment, expected, "a segment image");
        return 0;
    }
    const uint64_t lineCount = expected.lines.size() + 1;
    uint64_t textLength = END_LINE.size();
    for (const auto& line : expected.lines) textLength += line.size() + 2;
    const bool tooBig = lineCount > SEGMENT_MAX_LINE_COUNT ||
                        textLength > SEGMENT_MAX_TEXT_LENGTH ||
                        origin + textLength + 2 * lineCount > SEGMENT_SIZE;
    if (tooBig) {
        if (segment.ok())
            fail("an image breaks a 16-bit limit (text %ld bytes, %ld entries)",
                 static_cast<long>(textLength), static_cast<long>(lineCount));
        checkMessage(*segment.error);
        if (segment.error->line != 0 || segment.error->column != 0)
            fail("a size error names line %ld column %ld", segment.error->line,
                 segment.error->column);
        return 0;
    }
    if (!segment.ok()) {
        fprintf(stderr, "error: %s\n", segment.error->message.c_str());
        fail("a storable text of %ld lines was refused", static_cast<long>(expected.lines.size()));
    }
    const selfdoc::fuzz::ExactBuffer image(segment.image.data(), segment.image.size());
    const ImageCheck check = validateSegmentImage(image.data(), image.size());
    if (!check.ok()) {
        fprintf(stderr, "problem: %s\n", check.problem);
        fail("validateSegmentImage refuses a written image (entry %ld)", check.entry);
    }
    // Its three header words, and the text read through segment positions
    // as the DOS program reads it.
    const uint16_t storedLength = readLittleEndian16(image.data());
    const uint16_t storedLines = readLittleEndian16(image.data() + 2);
    const uint16_t tableOffset = readLittleEndian16(image.data() + 4);
    if (storedLines != lineCount)
        fail("the image has %ld line-table entries for %ld lines", static_cast<long>(storedLines),
             static_cast<long>(expected.lines.size()));
    if (storedLength != textLength) fail("textLength is %ld", static_cast<long>(storedLength));
    if (tableOffset - storedLength != origin)
        fail("the image's origin is %ld", static_cast<long>(tableOffset - storedLength));
    const uint8_t* text = image.data() + SEGMENT_IMAGE_HEADER_SIZE;
    const auto lineStart = [&](size_t line) {
        return static_cast<size_t>(readLittleEndian16(text + storedLength + 2 * line) - origin);
    };
    for (size_t i = 0; i + 1 < lineCount; ++i) {
        const std::vector<uint8_t>& want = expected.lines[i];
        size_t at = lineStart(i);
        for (const uint8_t byte : want)
            if (text[at++] != byte) fail("line %ld reads back wrong", static_cast<long>(i));
        if (text[at] != CR || text[at + 1] != LF)
            fail("line %ld does not end with CR LF where the input's line ends",
                 static_cast<long>(i));
    }
    const size_t endLine = lineStart(lineCount - 1);
    for (size_t k = 0; k < END_LINE.size(); ++k)
        if (text[endLine + k] != static_cast<uint8_t>(END_LINE[k]))
            fail("the end line does not read END");
    return 0;
}
