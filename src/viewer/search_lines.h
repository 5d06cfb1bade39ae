// The line-by-line walk shared by the label jump and the text search.
#pragma once

#include <stdint.h>

#include "viewer/viewer.h"

namespace selfdoc {

struct Probe {
    // Answers true, with the position it reports, when it succeeds on the
    // line that holds `position`, from `position` on.
    bool (*run)(const Viewer& viewer, uint16_t position, uint16_t& found);
};

struct SearchResult {
    bool found;
    int16_t line;
    uint16_t position;
};

// First pass: `firstLine` from `skip` raw bytes in, then every following
// line to the last line. Second pass: lines 0 to `wrapLast`, stopping after
// the last line. The end line is never probed.
SearchResult searchLines(const Viewer& viewer, int16_t firstLine, int16_t skip, int16_t wrapLast,
                         Probe probe);

}  // namespace selfdoc
