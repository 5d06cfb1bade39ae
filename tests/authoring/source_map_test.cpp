// The source map answers each converted column's place as the segments
// marked say, however the segments are coded (near ones in a byte, far
// ones, line changes and unknown places in full), and lines put in before
// others keep their places and move the others down.
#include "authoring/source_map.h"

#include <gtest/gtest.h>

#include <vector>

namespace selfdoc {
namespace {

struct Mark {
    int column;
    SourcePlace place;
};
using Line = std::vector<Mark>;

SourceMap mapOf(const std::vector<Line>& lines) {
    SourceMap map;
    for (const Line& line : lines) {
        map.startLine();
        for (const Mark& mark : line) map.mark(mark.column, mark.place);
    }
    return map;
}

// The place a column has by the marks themselves: the last at or before
// it on its line, one for one from there.
SourcePlace expected(const std::vector<Line>& lines, int line, int column) {
    size_t index = static_cast<size_t>(line) - 1;
    while (index > 0 && lines[index].empty()) --index;
    if (lines[index].empty()) return {line, column};
    if (index + 1 != static_cast<size_t>(line))
        return {lines[index].front().place.line, lines[index].front().place.column};
    Mark found = lines[index].front();
    for (const Mark& mark : lines[index])
        if (mark.column <= column) found = mark;
    if (found.place.column == 0) return found.place;
    return {found.place.line,
            found.place.column + (column >= found.column ? column - found.column : 0)};
}

const std::vector<Line> LINES = {
    {{1, {1, 1}}, {4, {1, 1}}, {5, {1, 3}}, {8, {1, 3}}, {9, {1, 5}}},  // near: a byte each
    {{1, {2, 70000}}, {40, {900, 3}}, {41, {0, 0}}, {300, {2, 1}}},     // far, unknown, back
    {},                                                                 // placed by the one before
    {{1, {7, 1}}, {1, {7, 9}}},  // a mark at the same column replaces the one before
};

TEST(SourceMapTest, AnswersEachColumnAsMarked) {
    const SourceMap map = mapOf(LINES);
    ASSERT_EQ(map.lineCount(), LINES.size());
    for (int line = 1; line <= static_cast<int>(LINES.size()); ++line)
        for (int column = 1; column <= 320; ++column) {
            std::vector<Line> replaced = LINES;
            replaced[3] = {{1, {7, 9}}};
            EXPECT_EQ(map.find(line, column), expected(replaced, line, column))
                << "line " << line << " column " << column;
        }
    EXPECT_EQ(map.find(2, 0), (SourcePlace{2, 0}));
}

TEST(SourceMapTest, InsertedLinesGoBeforeTheLineGiven) {
    const std::vector<Line> inserted = {{{1, {50, 2}}, {3, {50, 9}}}, {{1, {51, 1}}}};
    for (size_t at = 0; at <= LINES.size(); ++at) {
        SourceMap map = mapOf(LINES);
        map.insert(at, mapOf(inserted));
        std::vector<Line> whole = LINES;
        whole[3] = {{1, {7, 9}}};
        whole.insert(whole.begin() + static_cast<long>(at), inserted.begin(), inserted.end());
        ASSERT_EQ(map.lineCount(), whole.size());
        for (int line = 1; line <= static_cast<int>(whole.size()); ++line)
            for (int column = 1; column <= 50; ++column)
                EXPECT_EQ(map.find(line, column), expected(whole, line, column))
                    << "inserted at " << at << ", line " << line << " column " << column;
    }
}

TEST(SourceMapTest, NearSegmentsTakeAByteEach) {
    SourceMap map;
    map.startLine();
    // A colour code, then its letter: as a converted line of emphasis.
    for (int i = 0; i < 1000; ++i) {
        map.mark(1 + 8 * i, {1, 1 + 4 * i});
        map.mark(4 + 8 * i, {1, 1 + 4 * i});
    }
    EXPECT_LE(map.codedSize(), 2000u + 8u);
    EXPECT_EQ(map.find(1, 4 + 8 * 999), (SourcePlace{1, 1 + 4 * 999}));
}

}  // namespace
}  // namespace selfdoc
