/*
 * Runs a probe over the lines from a starting point to the last one, then from the top round to
 * the starting line, and answers the first hit.
 */
#include "viewer/search_lines.h"

namespace selfdoc {

SearchResult searchLines(const Viewer& viewer, int16_t firstLine, int16_t skip, Probe probe) {
    const DocumentImage& image = viewer.image;
    const int16_t last = image.lastLine();
    if (firstLine >= 0 && firstLine <= last) {
        // The first line yields nothing when it holds `skip` bytes or fewer.
        uint16_t position = image.lineStart(firstLine);
        bool lineLeft = true;
        // Goes byte by byte because a CR ends the line; adding `skip` at once could land in the
        // next one.
        for (int16_t k = 0; k < skip; ++k) {
            if (image.byteAt(position) == CR) {
                lineLeft = false;
                break;
            }
            ++position;
        }
        if (lineLeft && image.byteAt(position) != CR) {
            const uint16_t found = probe.run(viewer, probe.label, position);
            if (found != NOT_FOUND) return SearchResult{true, firstLine, found};
        }
        for (int16_t line = static_cast<int16_t>(firstLine + 1); line <= last; ++line) {
            const uint16_t found = probe.run(viewer, probe.label, image.lineStart(line));
            if (found != NOT_FOUND) return SearchResult{true, line, found};
        }
    }
    for (int16_t line = 0; line <= firstLine && line <= last; ++line) {
        const uint16_t found = probe.run(viewer, probe.label, image.lineStart(line));
        if (found != NOT_FOUND) return SearchResult{true, line, found};
    }
    return SearchResult{false, 0, 0};
}

}  // namespace selfdoc
