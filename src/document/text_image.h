// The image of a plain-text document made without the authoring tool, for
// the front program's `selfdoc view`: a UTF-8 document in selfdoc's markup,
// stored as written, as the tool stores it for every hosted target.
// Whatever the tool would refuse is left to the tool. Needs no library.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "document/document_image.h"

namespace selfdoc {

// What the front lays out itself: the text and line count of a DOS image,
// which `selfdoc view` of most documents stays within. A larger document is
// left to the tool.
constexpr uint32_t TEXT_IMAGE_MAX_TEXT_LENGTH = SEGMENT_MAX_TEXT_LENGTH;
constexpr uint32_t TEXT_IMAGE_MAX_LINE_COUNT = SEGMENT_MAX_LINE_COUNT;  // end line included

// Room for the largest such image and the line starts gathered while it
// is laid out.
struct TextImageStorage {
    uint8_t image[IMAGE_HEADER_SIZE + TEXT_IMAGE_MAX_TEXT_LENGTH + 4 * TEXT_IMAGE_MAX_LINE_COUNT +
                  IMAGE_CLOSING_MARK_SIZE];
    uint32_t lineStarts[TEXT_IMAGE_MAX_LINE_COUNT];
};

// Lays out the hosted image of `text` in `storage.image` as the authoring
// tool does: LF and CR LF end
// lines, a UTF-8 byte order mark at the start is dropped, every line ends
// with CR LF and the end line closes the text, and every character is
// kept in UTF-8 as written. Answers the image's length, or 0 when the tool
// must read the text, which it refuses or lays out itself: a byte that is
// not UTF-8, a lone CR, or more text or lines than the limits above.
size_t layoutTextImage(const char* text, size_t length, TextImageStorage& storage);

}  // namespace selfdoc
