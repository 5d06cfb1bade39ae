// Drawing document lines: the markup codes, the sideways shift, the current
// attribute carrying across rows and screens, the header and status lines.
#include <gtest/gtest.h>

#include "support/session.h"

namespace selfdoc {
namespace {

using testing::lines;
using testing::Session;

struct MarkupCase {
    const char* line;
    const char* shown;
    // Attribute expected at `column` after drawing (the line starts in 0x07).
    int column;
    uint8_t attribute;
};

class MarkupTest : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(MarkupTest, DrawsAsTheMarkupTableSays) {
    const MarkupCase& c = GetParam();
    Session session(lines({"plain first line", c.line}));
    session.run("");
    EXPECT_EQ(session.trimmedRow(2), c.shown);
    EXPECT_EQ(session.attribute(2, c.column), c.attribute);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkupTest,
    ::testing::Values(
        MarkupCase{"Press ~8FF1~07 for a PRESS RELEASE.", "Press F1 for a PRESS RELEASE.", 6, 0x8F},
        MarkupCase{"Press ~8FF1~07 for a PRESS RELEASE.", "Press F1 for a PRESS RELEASE.", 8, 0x07},
        MarkupCase{"Press ~8FF1~07 for a PRESS RELEASE.", "Press F1 for a PRESS RELEASE.", 5, 0x07},
        MarkupCase{"~~1F", "~1F", 1, 0x07},   // escaped tilde, then plain text
        MarkupCase{"~~~1Fx", "~x", 1, 0x1F},  // escaped tilde, then a colour code
        MarkupCase{"~5x", "5x", 0, 0x07},     // lone hex digit: the tilde is dropped
        MarkupCase{"~5~1Fa", "5a", 1, 0x1F},  // ... and a code may follow it
        MarkupCase{"ab~5", "ab5", 2, 0x07},   // lone hex digit before the line end
        MarkupCase{"~x", "~x", 0, 0x07},      // any other byte: the tilde is drawn
        MarkupCase{"~-1", "~-1", 1, 0x07},
        MarkupCase{"ab~", "ab~", 2, 0x07},          // a tilde before the line end
        MarkupCase{"~1fA", "A", 0, 0x1F},           // lower-case hex digits
        MarkupCase{"ab~#", "ab", 1, 0x07},          // a mark cut by the line end
        MarkupCase{"~#1Text", "Text", 0, 0x07},     // marks take no cells
        MarkupCase{"~#~Text", "Text", 0, 0x07},     // a mark's label may be a tilde
        MarkupCase{"a\tb", "a\u25CBb", 2, 0x07}));  // TAB shows its glyph in one cell

TEST(ScreenTest, LineIsCutAfterEightyCellsAndLaterCodesHaveNoEffect) {
    const std::string longLine = std::string(80, 'x') + "~1Fyyy";
    Session session(lines({"plain", longLine, "next"}));
    session.run("");
    EXPECT_EQ(session.row(2), std::string(80, 'x'));
    EXPECT_EQ(session.attribute(3, 0), 0x07);
}

TEST(ScreenTest, MarkupTakesNoCellsSoEightyVisibleCellsFit) {
    std::string line = "~1F" + std::string(79, 'a') + "~07b";
    Session session(lines({"plain", line}));
    session.run("");
    EXPECT_EQ(session.row(2), std::string(79, 'a') + "b");
    EXPECT_EQ(session.attribute(2, 0), 0x1F);
    EXPECT_EQ(session.attribute(2, 79), 0x07);
}

TEST(ScreenTest, OpeningColourClearsTheWindowAndCarriesAcrossRows) {
    Session session(lines({"~1F", "first", "second"}));
    session.run("");
    EXPECT_EQ(session.trimmedRow(1), "");
    EXPECT_EQ(session.attribute(1, 0), 0x1F);  // line 0 holds only the code
    EXPECT_EQ(session.attribute(2, 0), 0x1F);
    EXPECT_EQ(session.attribute(3, 79), 0x1F);   // blank cells from the clear
    EXPECT_EQ(session.attribute(23, 40), 0x1F);  // rows below the last line
    EXPECT_EQ(session.attribute(0, 10), 0x0F);   // header
    EXPECT_EQ(session.attribute(24, 10), 0x0F);  // status line
}

TEST(ScreenTest, WithoutOpeningColourTheFirstScreenIsLightGreyUntilTheFirstCode) {
    Session session(lines({"one", "~2Etwo", "three"}));
    session.run("");
    EXPECT_EQ(session.attribute(1, 0), 0x07);
    EXPECT_EQ(session.attribute(2, 0), 0x2E);
    EXPECT_EQ(session.attribute(3, 0), 0x2E);   // the code carries into the next row
    EXPECT_EQ(session.attribute(3, 70), 0x07);  // ... but the clear came before it
}

TEST(ScreenTest, AttributeLeftByOneScreenFillsTheNextClear) {
    Session session(lines({"one", "~4Atwo", "three"}));
    session.run("Right");  // redraws everything
    EXPECT_EQ(session.attribute(1, 0), 0x4A);
    EXPECT_EQ(session.attribute(23, 79), 0x4A);
}

struct ShiftCase {
    int rights;
    const char* line;
    const char* shown;
    uint8_t attributeAfter;  // attribute of the next row's text
};

class ColumnSkipTest : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(ColumnSkipTest, SkippedBytesAreRaw) {
    const ShiftCase& c = GetParam();
    // The line stands below the first screen, so that it is drawn only shifted.
    std::string script;
    for (int i = 0; i < c.rights; ++i) script += "Right ";
    std::vector<std::string> text(30, std::string(60, '-'));
    text.push_back(c.line);
    text.push_back(std::string(60, '-') + "next");
    Session session(lines(text));
    session.run(script + "N 3 1 Enter");
    EXPECT_EQ(session.trimmedRow(1), c.shown);
    EXPECT_EQ(session.attribute(2, 0), c.attributeAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnSkipTest,
    ::testing::Values(
        // A line of at most columnOffset bytes leaves its row blank.
        ShiftCase{1, "~1Fabcde", "", 0x07}, ShiftCase{1, "aaaaaaaaaaaaaaaaaaaa", "", 0x07},
        // A colour code among the skipped bytes has no effect; one after them does.
        ShiftCase{1, "0123456789012345678~1Fz", "1Fz", 0x07},
        ShiftCase{1, "01234567890123456789~1Fz", "z", 0x1F}));

TEST(ScreenTest, OffsetOneShowsTheCodesOfLineZeroAsText) {
    // F1 finds the mark at byte 1 of line 3 (columnOffset 1); N 1 keeps the shift.
    Session session(lines({"~1F", "~#0", "plain", "x~#1", "~2Eab"}));
    session.run("F1 N 1 Enter");
    EXPECT_EQ(session.view().columnOffset, 1);
    EXPECT_EQ(session.view().topLine, 0);
    EXPECT_EQ(session.trimmedRow(1), "1F");
    EXPECT_EQ(session.trimmedRow(2), "#0");
    EXPECT_EQ(session.trimmedRow(4), "");
    EXPECT_EQ(session.trimmedRow(5), "2Eab");
    // The first screen's "~2E" is still current: the skipped codes changed nothing.
    EXPECT_EQ(session.attribute(1, 0), 0x2E);
    EXPECT_EQ(session.attribute(5, 0), 0x2E);
}

TEST(ScreenTest, StatusDigitsFollowTopLineAndColumnOffset) {
    Session session(testing::numberedLines(100));
    session.run("N \"57\" Enter Right Right");
    const std::string status = session.row(24);
    EXPECT_EQ(status,
              "Esc=Quit,T=Print,F=Find,C=Cont,Keys=\u2191,\u2193,\u2192,\u2190,"
              "PgUp,PgDn,Home,End,Row=0057,Col=041 ");
    EXPECT_EQ(session.cursor().row, 24);
    EXPECT_EQ(session.cursor().column, 79);
}

struct DigitsCase {
    int lines;
    const char* keys;
    const char* digits;  // the status line from "Row=" to before its last column
};

class StatusDigitsTest : public ::testing::TestWithParam<DigitsCase> {};

// Every digit of both numbers, each in a case where it is not 0.
TEST_P(StatusDigitsTest, ShowEachDigitOfRowAndColumn) {
    const DigitsCase& c = GetParam();
    Session session(testing::numberedLines(c.lines));
    session.run(c.keys);
    const std::string status = session.row(24);
    const size_t row = status.find("Row=");
    ASSERT_NE(row, std::string::npos);
    EXPECT_EQ(status.substr(row), std::string(c.digits) + " ") << c.keys;
}

std::string rights(int count) {
    std::string script;
    for (int i = 0; i < count; ++i) script += "Right ";
    return script;
}

const std::string SHIFT_100 = rights(5);
const std::string SHIFT_980 = rights(49);

const DigitsCase DIGITS_CASES[] = {
    {30, "", "Row=0001,Col=001"},
    {30, "Right", "Row=0001,Col=021"},
    {30, SHIFT_100.c_str(), "Row=0001,Col=101"},
    {30, SHIFT_980.c_str(), "Row=0001,Col=981"},
    {1300, "N \"1234\" Enter", "Row=1234,Col=001"},
    {1300, "N \"987\" Enter", "Row=0987,Col=001"},
};

INSTANTIATE_TEST_SUITE_P(Cases, StatusDigitsTest, ::testing::ValuesIn(DIGITS_CASES));

TEST(ScreenTest, ColumnDigitsKeepTheLastThree) {
    Session session(testing::numberedLines(30));
    std::string script;
    for (int i = 0; i < 51; ++i) script += "Right ";
    session.run(script);
    EXPECT_EQ(session.view().columnOffset, 1020);
    EXPECT_NE(session.row(24).find("Col=021"), std::string::npos);
}

TEST(ScreenTest, HeaderHoldsTheBannerBetweenNulBytes) {
    Session session(lines({"text"}), "My banner");
    session.run("");
    EXPECT_EQ(session.character(0, 0), 0);
    EXPECT_EQ(session.character(0, 79), 0);
    EXPECT_NE(session.row(0).find("My banner"), std::string::npos);
    EXPECT_EQ(session.attribute(0, 0), 0x0F);
}

}  // namespace
}  // namespace selfdoc
