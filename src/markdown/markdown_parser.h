// Reads Markdown (CommonMark with GitHub's tables) through md4c into the
// tree of markdown_tree.h. The typography of typography.h is applied to the
// text as it is read, so that the layout wraps what the reader will see.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/typography.h"
#include "markdown/markdown_tree.h"

namespace selfdoc::markdown {

struct ConversionWarning {
    SourcePlace place;
    std::string message;
};

struct ParsedMarkdown {
    std::unique_ptr<Block> document;
    std::vector<Replacement> replacements;  // the near forms applied, one a character
    std::vector<ConversionWarning> warnings;
    int linkCount = 0;
};

ParsedMarkdown parseMarkdown(std::string_view source);

}  // namespace selfdoc::markdown
