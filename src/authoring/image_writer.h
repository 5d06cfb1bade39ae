// Turns a plain text document into a document image: the header, the text
// with every line ended by CR LF and closed by the end line, and the table
// of line starts. The hosted image (docs/image.md) is every target's but
// DOS's, whose program reads the segment image.
#pragma once

#include <stdint.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/document_image.h"

namespace selfdoc {

// Segment position of the first text byte of a segment image when none is
// asked for: right after the header, so that a position is the byte's
// offset in the image.
constexpr uint16_t DEFAULT_ORIGIN = SEGMENT_IMAGE_HEADER_SIZE;

// The bytes that close every image's text.
constexpr std::string_view END_LINE(IMAGE_END_LINE, IMAGE_END_LINE_LENGTH);

enum class Encoding {
    utf8,   // Unicode text, converted to code page 437 character by character
    cp437,  // bytes already in code page 437, stored as they are
};

// How an image stores its text: the DOS program's in code page 437, a
// byte a character; every hosted target's in UTF-8 as written.
enum class TextForm {
    cp437,
    utf8,
};

struct ImageError {
    std::string message;
    int line = 0;    // 1-based source line, 0 when the error is not about one
    int column = 0;  // 1-based character column in that line, 0 when none
};

// The document's lines in the text form asked for, without line ends. Line
// i comes from source line i + 1. In code page 437, byte j of a line comes
// from source column j + 1: every source character becomes exactly one
// byte. In UTF-8 a line holds its characters as written (a code page 437
// document's bytes as the characters they show).
struct ConvertedText {
    std::vector<std::vector<uint8_t>> lines;
    std::optional<ImageError> error;  // set when the input could not be converted

    bool ok() const { return !error; }
};

struct ImageResult {
    std::vector<uint8_t> image;       // header, text and line table
    std::optional<ImageError> error;  // set when no image could be made

    bool ok() const { return !error; }
};

// The source lines of `input`, without their LF or CR LF line ends; a final
// line end adds no empty line after it.
std::vector<std::string_view> splitSourceLines(std::string_view input);
// `input` without a UTF-8 byte order mark at its start (in UTF-8 only).
std::string_view withoutByteOrderMark(std::string_view input, Encoding encoding);
// Converts one source line (1-based `lineNumber`, for errors) to `form` in
// `out`; answers the first problem, if any.
std::optional<ImageError> convertLine(std::string_view source, Encoding encoding, size_t lineNumber,
                                      std::vector<uint8_t>& out, TextForm form = TextForm::cp437);
// Every problem convertLine would meet in `source`, each at its own column:
// after a character it cannot store, conversion goes on with the next.
std::vector<ImageError> lineErrors(std::string_view source, Encoding encoding, size_t lineNumber,
                                   TextForm form = TextForm::cp437);
// The line of `source` as a byte a character, for reading it as the viewer
// draws it (check's lints): a character code page 437 has as its byte, any
// other as a stand-in block (0xFE); nothing is refused. `source` must be
// convertible to UTF-8 (lineErrors finds nothing in it).
std::vector<uint8_t> characterBytes(std::string_view source, Encoding encoding);

// Converts a banner, always UTF-8 (it comes from a command line), to code
// page 437 character by character into `out`: a line end becomes a space,
// and a character with no code page 437 form, or a byte that is not UTF-8,
// becomes "?" and an error (line 0, its column) in the answer.
std::vector<ImageError> convertBanner(std::string_view text, std::vector<uint8_t>& out);

// Splits `input` into lines and converts them to `form`. LF and CR LF end
// a line; a final line without a line end is still a line, and a final
// line end adds no empty line after it. A CR that is not followed by an LF
// is an error, and so are bytes that are not UTF-8 (in a UTF-8 document);
// in code page 437, so is a character it lacks or would store as a CR or LF
// byte inside a line.
ConvertedText convertText(std::string_view input, Encoding encoding,
                          TextForm form = TextForm::cp437);

// How large the image of some lines is, in 64 bits so that no document can
// wrap the figures.
struct ImageSize {
    uint64_t textLength;  // every line with its CR LF, and the end line
    uint64_t lineCount;   // line-table entries, the end line's included

    // Header, text and line table of the segment image and of the hosted one.
    uint64_t bytes() const { return SEGMENT_IMAGE_HEADER_SIZE + textLength + 2 * lineCount; }
    uint64_t hostedBytes() const {
        return IMAGE_HEADER_SIZE + textLength + 4 * lineCount + IMAGE_CLOSING_MARK_SIZE;
    }
};

// The size of the image layoutImage or layoutSegmentImage makes of `lines`,
// whether or not it fits the image's limits.
ImageSize measureImage(const std::vector<std::vector<uint8_t>>& lines);

// Why layoutImage would refuse `lines` (a line holding a CR or LF byte, or
// an image too large), without laying it out; nothing when it would not.
std::optional<ImageError> imageRefusal(const std::vector<std::vector<uint8_t>>& lines,
                                       uint32_t maxTextLength = HOSTED_MAX_TEXT_LENGTH,
                                       std::string_view target = "a hosted target");

// Lays out the hosted image for `lines` (bytes, no line ends). Fails when a
// line holds a CR or LF byte or the image is larger than `maxTextLength`
// bytes of text (HOSTED_MAX_TEXT_LENGTH, or a target's own smaller limit)
// or HOSTED_MAX_LINES lines; `target` names the target in that refusal.
ImageResult layoutImage(const std::vector<std::vector<uint8_t>>& lines,
                        uint32_t maxTextLength = HOSTED_MAX_TEXT_LENGTH,
                        std::string_view target = "a hosted target");

// Lays out the segment image for `lines` with its first text byte at
// segment position `origin`. Fails when a line holds a CR or LF byte or the
// image breaks a 16-bit limit.
ImageResult layoutSegmentImage(const std::vector<std::vector<uint8_t>>& lines,
                               uint16_t origin = DEFAULT_ORIGIN);

// convertText followed by layoutImage (the text in UTF-8), and by
// layoutSegmentImage (in code page 437).
ImageResult writeImage(std::string_view input, Encoding encoding = Encoding::utf8);
ImageResult writeSegmentImage(std::string_view input, Encoding encoding = Encoding::utf8,
                              uint16_t origin = DEFAULT_ORIGIN);

}  // namespace selfdoc
