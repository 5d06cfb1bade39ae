/*
 * Reads line starts from the image's table, capping those of shown lines.
 */
#include "document/document_image.h"

namespace selfdoc {

DocumentImage::Position DocumentImage::lineStart(Line line) const {
    const Line endLine = lineCount() - 1;
    const uint32_t start = entry(line);
    if (line >= endLine) return start;
    // With the end line at 100, an entry of 500 yields 98.
    const uint32_t lastBreak = entry(endLine) - 2;
    return start < lastBreak ? start : lastBreak;
}

}  // namespace selfdoc
