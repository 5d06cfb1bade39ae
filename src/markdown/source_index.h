// Lines and columns of the Markdown source from byte offsets. A place is
// found in steps that stay few however long its line: from the last place
// found when it lies ahead on the same line (md4c hands text over in the
// source's order), else from a checkpoint every STRIDE bytes.
#pragma once

#include <stddef.h>

#include <string_view>
#include <vector>

#include "authoring/source_map.h"
#include "markdown/markdown_tree.h"

namespace selfdoc::markdown {

class SourceIndex {
public:
    explicit SourceIndex(std::string_view source);

    // The line and character column of `offset` ({} for NO_OFFSET).
    SourcePlace place(SourceOffset offset) const;
    // 1 + the byte offset of `pointer` within the source; NO_OFFSET when
    // it points elsewhere (text md4c made itself).
    SourceOffset offsetOf(const char* pointer) const;
    std::string_view source() const { return source_; }
    // The bytes walked to find places so far: the work grows with the
    // places asked for, not with the length of their lines.
    size_t steps() const { return steps_; }

    static constexpr size_t STRIDE = 64;

private:
    size_t lineIndex(size_t byte) const;

    std::string_view source_;
    std::vector<size_t> lineStarts_;
    std::vector<int> strideColumns_;  // the column of byte k * STRIDE on its line
    mutable size_t lastByte_ = 0;
    mutable size_t lastLine_ = 0;
    mutable int lastColumn_ = 1;
    mutable size_t steps_ = 0;
};

}  // namespace selfdoc::markdown
