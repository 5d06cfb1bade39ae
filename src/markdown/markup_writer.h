// Writes laid-out lines in selfdoc's markup: a colour code wherever the
// colour changes, "~~" for a tilde, the label marks at the start of their
// lines, and every line back in the text colour at its end, so that each
// line shows the same however the viewer reaches it.
#pragma once

#include <string>
#include <vector>

#include "authoring/source_map.h"
#include "markdown/markdown_layout.h"

namespace selfdoc::markdown {

struct Markup {
    std::string text;  // UTF-8, one line a laid-out line, each ended by LF
    SourceMap map;     // where each character of `text` comes from
};

Markup writeMarkup(const std::vector<OutLine>& lines, const SourceIndex& source);

}  // namespace selfdoc::markdown
