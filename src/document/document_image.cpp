/*
 * Looks up line starts in the word table that follows the header and text.
 */
#include "document/document_image.h"

namespace selfdoc {

uint16_t DocumentImage::lineStart(int16_t line) const {
    const uint16_t entry =
        static_cast<uint16_t>(IMAGE_HEADER_SIZE + textLength() + 2 * static_cast<uint16_t>(line));
    return word(entry);
}

}  // namespace selfdoc
