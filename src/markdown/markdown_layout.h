// Lays the Markdown tree out as the lines of a selfdoc document: the title
// block, the contents page and the sections with their label marks,
// paragraphs wrapped, lists with hanging indents, quotes with a margin,
// code in its own colour, tables in box drawing, links numbered with their
// addresses at the end of their section.
#pragma once

#include <optional>
#include <vector>

#include "markdown/markdown_parser.h"

namespace selfdoc::markdown {

struct OutLine {
    Cells cells;
    SourceOffset place = NO_OFFSET;  // where the line comes from, when no cell says
    std::optional<char> label;       // the label mark it starts with
};

// Takes the laid-out lines one by one, as they are made, so that no more
// than one line of cells is held at a time.
class LineSink {
public:
    virtual void line(const OutLine& line) = 0;

protected:
    ~LineSink() = default;
};

struct Layout {
    std::vector<ConversionWarning> warnings;
};

// `width` is the most cells a line takes, code lines excepted.
Layout layOut(const Block& document, int width, const SourceIndex& source, LineSink& lines);

}  // namespace selfdoc::markdown
