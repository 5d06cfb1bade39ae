// Reads Markdown (CommonMark in GitHub's dialect) through md4c into the
// tree of markdown_tree.h. The characters go through the typography pass of
// typography_pass.h as they are read, as a text document's do, so that the
// layout wraps what the reader will see.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/typography.h"
#include "markdown/markdown_tree.h"
#include "markdown/source_index.h"

namespace selfdoc::markdown {

struct ConversionWarning {
    SourcePlace place;
    std::string message;
};

// Lists and quotes nested deeper than this are flattened into the deepest
// one kept: each level takes at least two cells of the 80 a line has, so
// the screen shows no deeper level.
constexpr int DEEPEST_NESTING = 40;

// YAML front matter: "---" on the first line and "---" (or "...") closing
// it. Its bytes are metadata, never text.
struct FrontMatter {
    size_t length = 0;  // its bytes, closing line included; 0: none
    std::string title;  // its "title:", quotes taken off
    SourceOffset titlePlace = NO_OFFSET;
};

FrontMatter findFrontMatter(std::string_view source);

struct ParsedMarkdown {
    std::vector<Replacement> replacements;  // the near forms applied, one a character
    std::vector<ConversionWarning> warnings;
    int linkCount = 0;
    std::string title;  // the front matter's, in its near forms; empty: none
};

// Takes each top-level block of the document once it and its places are
// complete; the block is freed after.
class BlockSink {
public:
    virtual void block(const Block& block) = 0;
    // The first `count` cells of the text of a top-level paragraph still
    // open, which shows (a cell of them is neither a space nor a line
    // break): they are dropped from it after, and block() gets the rest.
    virtual void paragraphText(const Block& paragraph, const Cells& text, size_t count) = 0;

protected:
    ~BlockSink() = default;
};

// `nearForms`: every character code page 437 lacks that has a near form
// is replaced by it (for the DOS program); else every character is kept.
ParsedMarkdown parseMarkdown(const SourceIndex& source, BlockSink& blocks, bool nearForms = true);

// What the layout must know of the whole document before its first block:
// the level of the section headings (the highest level of the top-level
// headings that occurs more than once; 0 when none does) and whether a
// top-level heading of level 1, the title, comes at all.
struct HeadingPlan {
    int sectionLevel = 0;
    bool hasTitle = false;
};

HeadingPlan planHeadings(std::string_view source);

}  // namespace selfdoc::markdown
