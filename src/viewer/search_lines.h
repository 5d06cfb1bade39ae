// The line-by-line walk shared by the label jump and the text search.
#pragma once

#include <stdint.h>

#include "viewer/viewer.h"

namespace selfdoc {

// What a probe answers when it fails. No probe reports a position this
// high: every position it reports has at least the line's CR after it.
constexpr TextPosition NOT_FOUND = static_cast<TextPosition>(~TextPosition{0});

// A test of one line, with the label character it looks for (the label
// jump's; the text search has none).
struct Probe {
    // Answers the position it reports when it succeeds on the line that
    // holds `position`, from `position` on, or NOT_FOUND. Given the
    // position of the line's CR, it answers NOT_FOUND.
    TextPosition (*run)(const Viewer& viewer, uint8_t label, TextPosition position);
    uint8_t label = 0;
};

// Probes `firstLine` from `skip` raw bytes in (or from its CR, when it is
// shorter), then every following line to the last line, then lines 0 to
// `firstLine` again from their first byte; a first line past the last line
// searches lines 0 to the last. The end line is never probed. When a probe
// succeeds, puts its line on top, shifted to the position it reported, and
// answers true.
bool searchLines(Viewer& viewer, LineIndex firstLine, LineIndex skip, Probe probe);

}  // namespace selfdoc
