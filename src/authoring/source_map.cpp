/*
 * Keeps a list of segments for each converted line, each saying which source place a column comes
 * from, and answers a lookup from the last segment that starts at or before the column. Marks go
 * to the newest line and must come in rising column order, because the lookup takes the last match
 * in the list.
 */
#include "authoring/source_map.h"

namespace selfdoc {

void SourceMap::mark(int column, SourcePlace place) {
    if (lines_.empty()) startLine();
    std::vector<Segment>& segments = lines_.back();
    // A second mark at the same column replaces the first, so no segment is empty.
    if (!segments.empty() && segments.back().column == column) {
        segments.back().place = place;
        return;
    }
    segments.push_back(Segment{column, place});
}

SourcePlace SourceMap::find(int line, int column) const {
    if (lines_.empty() || line <= 0) return SourcePlace{line, column};
    // A line past the map, or one with no segment, is placed by the last
    // line before it that has one.
    size_t index = static_cast<size_t>(line) - 1;
    if (index >= lines_.size()) index = lines_.size() - 1;
    while (index > 0 && lines_[index].empty()) --index;
    const std::vector<Segment>& segments = lines_[index];
    if (segments.empty()) return SourcePlace{line, column};
    // On a borrowed line the distance between columns means nothing, so the first segment's place
    // is given without an offset.
    if (column <= 0 || index + 1 != static_cast<size_t>(line))
        return SourcePlace{segments.front().place.line,
                           column <= 0 ? 0 : segments.front().place.column};
    const Segment* found = &segments.front();
    for (const Segment& segment : segments)
        if (segment.column <= column) found = &segment;
    // With the source column unknown, adding an offset would make up a column.
    if (found->place.column == 0) return found->place;
    // A segment at column 5 that comes from source column 12 puts column 8 at 12 + 3 = 15. A
    // column before the first segment gets that segment's own place.
    const int offset = column >= found->column ? column - found->column : 0;
    return SourcePlace{found->place.line, found->place.column + offset};
}

}  // namespace selfdoc
