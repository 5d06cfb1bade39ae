#include "viewer/search_lines.h"

namespace selfdoc {

bool searchLines(Viewer& viewer, int16_t firstLine, int16_t skip, Probe probe) {
    const ProgramImage& image = viewer.image;
    const int16_t last = image.lastLine();
    if (firstLine < 0) return false;
    int16_t line = firstLine;
    // The first line, the lines after it, then lines 0 to the first line.
    int16_t probes = static_cast<int16_t>(last + 2);
    if (firstLine > last) {
        line = 0;
        skip = 0;
        probes = static_cast<int16_t>(last + 1);
    }
    for (; probes > 0; --probes) {
        uint16_t position = image.lineStart(line);
        for (int16_t k = 0; k < skip && image.byteAt(position) != CR; ++k) ++position;
        skip = 0;
        const uint16_t found = probe.run(viewer, probe.label, position);
        if (found != NOT_FOUND) {
            viewer.state.view.topLine = line;
            viewer.state.view.columnOffset = static_cast<int16_t>(found - image.lineStart(line));
            return true;
        }
        line = line == last ? 0 : static_cast<int16_t>(line + 1);
    }
    return false;
}

}  // namespace selfdoc
