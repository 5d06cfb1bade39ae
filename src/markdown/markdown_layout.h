// Lays the Markdown tree out as the lines of a selfdoc document: the title
// block, the contents page and the sections with their label marks,
// paragraphs wrapped, lists with hanging indents, quotes with a margin,
// code in its own colour, tables in box drawing, links numbered with their
// addresses at the end of their section.
#pragma once

#include <memory>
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
    // Marks the place, after the lines so far, that insert() writes at:
    // the contents page, whose sections are known only at the end.
    virtual void markInsertion() = 0;
    virtual void insert(const std::vector<OutLine>& lines) = 0;

protected:
    ~LineSink() = default;
};

struct Layout {
    std::vector<ConversionWarning> warnings;
};

// Lays out the top-level blocks of a document one by one as they come,
// so that only one is held at a time; what the sections are comes from
// a first look at the whole document's headings (planHeadings).
class StreamingLayout {
public:
    // `width` is the most cells a line takes, code lines excepted.
    StreamingLayout(int width, const SourceIndex& source, LineSink& lines, HeadingPlan plan);
    ~StreamingLayout();
    void block(const Block& block);
    // A top-level paragraph's first cells, before block() gets the rest.
    void paragraphText(const Block& paragraph, const Cells& text, size_t count);
    Layout finish();

private:
    class Layouter;
    std::unique_ptr<Layouter> layouter_;
};

}  // namespace selfdoc::markdown
