// Where the characters of a converted document come from: the Markdown
// source a converted document was made from, or the text before its
// typography was converted. Diagnostics of the converted text name the
// place in the author's own file through it.
#pragma once

#include <stddef.h>

#include <vector>

namespace selfdoc {

struct SourcePlace {
    int line = 0;    // 1-based; 0 when not known
    int column = 0;  // 1-based character column; 0 when not known

    bool operator==(const SourcePlace&) const = default;
};

class SourceMap {
public:
    // Starts the next converted line (the first call starts line 1).
    void startLine() { lines_.emplace_back(); }
    // From character `column` (1-based) of the current converted line on,
    // its characters come one for one from `place` on.
    void mark(int column, SourcePlace place);
    // The source place of `column` of converted line `line` (both 1-based;
    // a column of 0 stands for the line as a whole). A map with no lines
    // answers the place itself.
    SourcePlace find(int line, int column) const;
    size_t lineCount() const { return lines_.size(); }

private:
    struct Segment {
        int column;
        SourcePlace place;
    };
    std::vector<std::vector<Segment>> lines_;
};

}  // namespace selfdoc
