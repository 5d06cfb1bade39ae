/*
 * Walks the document's lines as a ring, asking a probe about each, and moves the view to the first
 * hit; a miss leaves the view unchanged.
 */
#include "viewer/search_lines.h"

namespace selfdoc {

bool searchLines(Viewer& viewer, LineIndex firstLine, LineIndex skip, Probe probe) {
    const ProgramImage& image = viewer.image;
    const LineIndex last = image.lastLine();
    if (firstLine < 0) return false;
    LineIndex line = firstLine;
    // The first line, the lines after it, then lines 0 to the first line.
    LineIndex probes = static_cast<LineIndex>(last + 2);
    if (firstLine > last) {
        line = 0;
        skip = 0;
        probes = static_cast<LineIndex>(last + 1);
    }
    for (; probes > 0; --probes) {
        TextPosition position = image.lineStart(line);
        for (LineIndex k = 0; k < skip && image.byteAt(position) != CR; ++k)
            position = image.nextCharacter(position);
        skip = 0;
        const TextPosition found = probe.run(viewer, probe.label, position);
        if (found != NOT_FOUND) {
            viewer.state.view.topLine = line;
            viewer.state.view.columnOffset = image.charactersBetween(image.lineStart(line), found);
            return true;
        }
        line = line == last ? 0 : static_cast<LineIndex>(line + 1);
    }
    return false;
}

}  // namespace selfdoc
