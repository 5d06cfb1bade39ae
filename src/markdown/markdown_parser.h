// Reads Markdown (CommonMark with GitHub's tables) through md4c into the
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
    std::unique_ptr<Block> document;
    std::vector<Replacement> replacements;  // the near forms applied, one a character
    std::vector<ConversionWarning> warnings;
    int linkCount = 0;
    std::string title;  // the front matter's, in its near forms; empty: none
};

ParsedMarkdown parseMarkdown(const SourceIndex& source);

}  // namespace selfdoc::markdown
