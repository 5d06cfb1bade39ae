// Markdown to selfdoc's own markup: what `selfdoc convert` writes and what
// the other commands read a Markdown document as.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "authoring/source_map.h"
#include "authoring/typography.h"
#include "markdown/markdown_parser.h"

namespace selfdoc::markdown {

// The widths a Markdown document may be wrapped to, and the default: two
// cells short of the screen's 80.
constexpr int NARROWEST = 20;
constexpr int WIDEST = 80;
constexpr int DEFAULT_WIDTH = 78;

struct Conversion {
    std::string markup;  // UTF-8 selfdoc markup
    SourceMap map;       // where each character of `markup` is in the Markdown source
    std::vector<Replacement> replacements;    // typography converted, one a character
    std::vector<ConversionWarning> warnings;  // HTML left out, sections without a key
    std::string title{};  // the front matter's title (the banner when none is given); empty: none
    // The source bytes walked to find the places of the map and the
    // warnings: it grows with the input, however long its lines.
    size_t placeSteps = 0;
};

// `nearForms`: the typography code page 437 lacks in its near forms, for
// the DOS program, whose text is code page 437; the hosted targets keep
// every character.
Conversion convertMarkdown(std::string_view source, int width = DEFAULT_WIDTH,
                           bool nearForms = true);

}  // namespace selfdoc::markdown
