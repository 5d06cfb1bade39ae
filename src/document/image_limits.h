// The two formats of a document image and what each can hold: the one
// definition every figure about a document's size comes from (the image
// writers, the stubs' and the tool's checks, `selfdoc check`, and the
// figures docs/image.md, the README, the man page and the manual state,
// which tests/document/image_limits_docs.py holds to these).
#pragma once

#include <stdint.h>

namespace selfdoc {

// The segment image (the DOS program's): three 16-bit header words, the
// text and a table of 16-bit line starts, all in one 64 KiB segment beside
// the viewer, which addresses it with 16-bit offsets.
constexpr uint16_t SEGMENT_IMAGE_HEADER_SIZE = 6;
constexpr uint32_t SEGMENT_MAX_TEXT_LENGTH = 0xFFFF;
constexpr uint32_t SEGMENT_MAX_LINE_COUNT = 0x7FFF;  // table entries, end line included
constexpr uint32_t SEGMENT_SIZE = 0x10000;

// The hosted image (format version 3: every other target's): a mark, its
// format version, the 32-bit text length and line count, the text, a table
// of 32-bit line starts and the mark again, which a stub finds in place
// only when the image is there to its last byte (docs/image.md).
constexpr uint8_t IMAGE_MARK[4] = {'S', 'D', 'I', 'M'};
constexpr uint32_t IMAGE_FORMAT_VERSION = 3;
constexpr uint32_t IMAGE_HEADER_SIZE = 16;
constexpr uint32_t IMAGE_CLOSING_MARK_SIZE = sizeof IMAGE_MARK;

// What a hosted image holds at most: 256 MiB of text (its lines' CR LF and
// the end line included) and 9,999,999 lines, so that Row= has at most
// seven digits. The web page holds at most 16 MiB of text: the browser
// keeps the page, its data and the program's memory at once.
constexpr uint32_t HOSTED_MAX_TEXT_LENGTH = 256u << 20;
constexpr uint32_t HOSTED_MAX_LINES = 9'999'999;
constexpr uint32_t WEB_MAX_TEXT_LENGTH = 16u << 20;

// The digits of Row= in the status line and the slots of Go to line's field
// for a document of at most 9,999 lines (and the DOS program's for any); a
// longer hosted document has as many as its line count.
constexpr uint8_t FEWEST_ROW_DIGITS = 4;

}  // namespace selfdoc
