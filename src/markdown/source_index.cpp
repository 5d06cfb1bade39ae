/*
 * Turns byte offsets into lines and columns. The constructor reads the source once, noting where
 * each line starts and the column at every STRIDE-th byte. place() finds the line, then counts
 * characters forward from the nearest known point, and keeps its answer as a start for the next
 * call.
 */
#include "markdown/source_index.h"

#include <algorithm>

namespace selfdoc::markdown {
namespace {

// UTF-8 continuation bytes have the form 10xxxxxx, so a two-byte "é" moves the column by one.
bool startsColumn(char byte) { return (static_cast<uint8_t>(byte) & 0xC0) != 0x80; }

}  // namespace

SourceIndex::SourceIndex(std::string_view source) : source_(source) {
    lineStarts_.push_back(0);
    strideColumns_.reserve(source.size() / STRIDE + 1);
    int column = 1;
    for (size_t i = 0; i < source.size(); ++i) {
        if (i % STRIDE == 0) strideColumns_.push_back(column);
        if (source[i] == '\n') {
            lineStarts_.push_back(i + 1);
            column = 1;
        } else if (startsColumn(source[i])) {
            ++column;
        }
    }
}

SourceOffset SourceIndex::offsetOf(const char* pointer) const {
    if (pointer < source_.data() || pointer > source_.data() + source_.size()) return NO_OFFSET;
    return static_cast<SourceOffset>(pointer - source_.data()) + 1;
}

size_t SourceIndex::lineIndex(size_t byte) const {
    // The first line start past the byte, less one: with starts 0 and 5, byte 5 gives index 1.
    return static_cast<size_t>(std::upper_bound(lineStarts_.begin(), lineStarts_.end(), byte) -
                               lineStarts_.begin()) -
           1;
}

SourcePlace SourceIndex::place(SourceOffset offset) const {
    if (offset == NO_OFFSET) return {};
    const size_t byte = std::min<size_t>(offset - 1, source_.size());
    size_t line = lastLine_;
    const bool onLastLine = byte >= lineStarts_[line] &&
                            (line + 1 >= lineStarts_.size() || byte < lineStarts_[line + 1]);
    if (!onLastLine) line = lineIndex(byte);
    // Walk from the nearest of the line's start, the checkpoint before the
    // byte, and the last place found when it lies between them.
    size_t from = lineStarts_[line];
    int column = 1;
    const size_t checkpoint = byte / STRIDE * STRIDE;
    // A checkpoint before the line's start counts another line's column, and one at the source's
    // end has no entry: 128 bytes store columns for 0 and 64 only.
    if (checkpoint > from && checkpoint < source_.size()) {
        from = checkpoint;
        column = strideColumns_[checkpoint / STRIDE];
    }
    if (onLastLine && lastByte_ <= byte && lastByte_ > from) {
        from = lastByte_;
        column = lastColumn_;
    }
    for (size_t i = from; i < byte; ++i) {
        ++steps_;
        if (startsColumn(source_[i])) ++column;
    }
    lastByte_ = byte;
    lastLine_ = line;
    lastColumn_ = column;
    return {static_cast<int>(line) + 1, column};
}

}  // namespace selfdoc::markdown
