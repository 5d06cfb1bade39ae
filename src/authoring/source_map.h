// Where the characters of a converted document come from: the Markdown
// source a converted document was made from, or the text before its
// typography was converted. Diagnostics of the converted text name the
// place in the author's own file through it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace selfdoc {

struct SourcePlace {
    int line = 0;    // 1-based; 0 when not known
    int column = 0;  // 1-based character column; 0 when not known

    bool operator==(const SourcePlace&) const = default;
};

// The segments of each converted line are held as small numbers, each the
// difference from what the segment before it on the line predicts, coded
// in as few bytes as they need: a converted document has a segment for
// nearly every colour change, and the map stays a few bytes per segment.
class SourceMap {
public:
    // Starts the next converted line (the first call starts line 1).
    void startLine();
    // From character `column` (1-based) of the current converted line on,
    // its characters come one for one from `place` on.
    void mark(int column, SourcePlace place);
    // The source place of `column` of converted line `line` (both 1-based;
    // a column of 0 stands for the line as a whole). A map with no lines
    // answers the place itself.
    SourcePlace find(int line, int column) const;
    size_t lineCount() const { return lineStarts_.size(); }
    // Puts the lines of `lines` before line `index` + 1 (0-based `index`,
    // at most lineCount()).
    void insert(size_t index, SourceMap&& lines);
    // The bytes the segments take.
    size_t codedSize() const { return bytes_.size(); }

private:
    struct Segment {
        int column;
        SourcePlace place;
    };
    class Reader;

    void flush();
    void put(int64_t value);
    size_t lineEnd(size_t index) const;
    bool lineEmpty(size_t index) const;

    std::vector<uint32_t> lineStarts_;  // where each line's segments start in bytes_
    std::vector<uint8_t> bytes_;
    Segment last_{};  // the last segment coded on the current line
    bool lineHasSegment_ = false;
    Segment pending_{};        // the current line's newest segment, not coded yet
    bool hasPending_ = false;  // (a mark at its column replaces it)
};

}  // namespace selfdoc
