// The image of a plain-text document made without the authoring tool, for
// the front program's `selfdoc view`: a UTF-8 document in selfdoc's markup
// whose every character code page 437 stores, or shows in a near form (as
// the tool's typography pass writes it). Whatever the tool would refuse is
// left to the tool. Needs no library.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "document/document_image.h"

namespace selfdoc {

// Room for any image (one 64 KiB segment) and the line starts gathered
// while it is laid out.
struct TextImageStorage {
    uint8_t image[SEGMENT_SIZE];
    uint16_t lineStarts[MAX_LINE_COUNT];
};

// Lays out the image of `text` in `storage.image` as the authoring tool
// does with its first text byte right after the header: LF and CR LF end
// lines, a UTF-8 byte order mark at the start is dropped, every line ends
// with CR LF and the end line closes the text, and a character code page
// 437 lacks is its near form (text/near_forms.h). Answers the image's
// length, or 0 when the tool must read the text, which it refuses: a byte
// that is not UTF-8, a character with neither a code page 437 form nor a
// near one or one stored as a line-end byte, a lone CR, or an image too
// large.
size_t layoutTextImage(const char* text, size_t length, TextImageStorage& storage);

}  // namespace selfdoc
