// The line-by-line walk shared by the label jump and the text search.
#pragma once

#include <stdint.h>

#include "viewer/viewer.h"

namespace selfdoc {

// What a probe answers when it fails. No probe reports a position this
// high: every position it reports has at least the line's CR after it.
constexpr uint16_t NOT_FOUND = 0xFFFF;

// A test of one line, with the label character it looks for (the label
// jump's; the text search has none).
struct Probe {
    // Answers the position it reports when it succeeds on the line that
    // holds `position`, from `position` on, or NOT_FOUND.
    uint16_t (*run)(const Viewer& viewer, uint8_t label, uint16_t position);
    uint8_t label = 0;
};

struct SearchResult {
    bool found;
    int16_t line;
    uint16_t position;
};

// First pass: `firstLine` from `skip` raw bytes in, then every following
// line to the last line. Second pass: lines 0 to `firstLine` again, each
// from its first byte, stopping after the last line. The end line is never
// probed.
SearchResult searchLines(const Viewer& viewer, int16_t firstLine, int16_t skip, Probe probe);

}  // namespace selfdoc
