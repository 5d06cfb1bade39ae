#include "document/document_image.h"

namespace selfdoc {

DocumentImage::Position DocumentImage::lineStart(Line line) const {
    const uint16_t entry =
        static_cast<uint16_t>(IMAGE_HEADER_SIZE + textLength() + 2 * static_cast<uint16_t>(line));
    return word(entry);
}

}  // namespace selfdoc
