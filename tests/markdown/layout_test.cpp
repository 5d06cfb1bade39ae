// The measures of the Markdown layout: how table columns share the width,
// and how inline text wraps.
#include <gtest/gtest.h>

#include "markdown/table_layout.h"
#include "markdown/text_wrap.h"

namespace selfdoc::markdown {
namespace {

struct FitCase {
    const char* name;
    std::vector<int> natural;
    std::vector<int> longestWords;
    int room;
    std::vector<int> widths;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FitColumnsTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitColumnsTest, SharesTheRoom) {
    EXPECT_EQ(fitColumns(GetParam().natural, GetParam().longestWords, GetParam().room),
              GetParam().widths);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitColumnsTest,
    ::testing::Values(FitCase{"AllFit", {3, 5, 2}, {3, 5, 2}, 20, {3, 5, 2}},
                      // The narrow columns keep their width; the wide one takes the rest.
                      FitCase{"OneWide", {3, 100, 2}, {3, 10, 2}, 30, {3, 25, 2}},
                      // Past their longest words (10 and 5) columns share the 35
                      // cells left as 20 : 100, what they want more: 5 and 29, and
                      // the cell rounding leaves goes to the first.
                      FitCase{"Proportional", {30, 105}, {10, 5}, 50, {16, 34}},
                      FitCase{"EmptyCell", {0, 10}, {0, 10}, 20, {1, 10}},
                      // Words wider than the room: the narrow keep theirs, words broken.
                      FitCase{"WordsTooWide", {50, 4, 60}, {30, 4, 40}, 30, {13, 4, 13}},
                      // Less room than columns: one cell each, past the width.
                      FitCase{"NoRoom", {5, 5, 5}, {5, 5, 5}, 2, {1, 1, 1}}),
    [](const ::testing::TestParamInfo<FitCase>& param) { return std::string(param.param.name); });

Cells cellsOf(const std::string& text) {
    Cells cells;
    for (const char c : text) {
        cells.push_back(c == '\n' ? Cell::lineBreakAt(NO_OFFSET)
                                  : Cell::of(std::string(1, c), colour::TEXT));
    }
    return cells;
}

std::vector<std::string> wrapped(const std::string& text, int width) {
    std::vector<std::string> lines;
    for (const Cells& row : wrapCells(cellsOf(text), width)) {
        std::string line;
        for (const Cell& cell : row) line += cell.character();
        lines.push_back(line);
    }
    return lines;
}

struct WrapCase {
    const char* name;
    const char* text;  // "\n" stands for a hard line break
    int width;
    std::vector<std::string> lines;
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class WrapCellsTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapCellsTest, Wraps) {
    EXPECT_EQ(wrapped(GetParam().text, GetParam().width), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrapCellsTest,
    ::testing::Values(WrapCase{"Fits", "one two", 7, {"one two"}},
                      WrapCase{"AtTheWidth", "one two three", 7, {"one two", "three"}},
                      WrapCase{"SpacesBecomeOne", "  one   two  ", 20, {"one two"}},
                      WrapCase{"HardBreak", "one\ntwo", 20, {"one", "two"}},
                      WrapCase{"LongWordBroken", "abcdefghij xy", 4, {"abcd", "efgh", "ij", "xy"}},
                      WrapCase{"Empty", "", 10, {""}}),
    [](const ::testing::TestParamInfo<WrapCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace selfdoc::markdown
