// N: go to a line number typed in a field of four slots, or of as many as
// the document's line count has digits; and Row= with as many digits.
#include <gtest/gtest.h>

#include "support/session.h"

namespace selfdoc {
namespace {

using testing::numberedLines;
using testing::Session;

struct GotoCase {
    const char* keys;
    int topLine;
};

class GotoLineTest : public ::testing::TestWithParam<GotoCase> {};

TEST_P(GotoLineTest, ReadsTheNumber) {
    const GotoCase& c = GetParam();
    Session session(numberedLines(410));
    session.run(std::string("PgDn ") + c.keys);  // start from line 22
    EXPECT_EQ(session.view().topLine, c.topLine) << c.keys;
}

// A number ends at the first blank after its digits, so "5 7" reads as 5 and expects 4, while
// "5x", "x5" and "-5" are refused and leave 22. With 410 lines the highest number taken is 411,
// the end line. KP7 goes back to the first slot, so 2, KP7, 3 reads as 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, GotoLineTest,
    ::testing::Values(GotoCase{"N \"57\" Enter", 56}, GotoCase{"N \" 57\" Enter", 56},
                      GotoCase{"N \"  57\" Enter", 56}, GotoCase{"N \"057\" Enter", 56},
                      GotoCase{"N 0 Enter", 0}, GotoCase{"N 1 Enter", 0},
                      GotoCase{"N \"5 7\" Enter", 4}, GotoCase{"N \"5x\" Enter", 22},
                      GotoCase{"N \"x5\" Enter", 22}, GotoCase{"N \"-5\" Enter", 22},
                      GotoCase{"N \"    \" Enter", 22}, GotoCase{"N Home Space Space Enter", 22},
                      GotoCase{"N \"   5\" Enter", 4}, GotoCase{"N Enter", 22},
                      GotoCase{"N \"411\" Enter", 410}, GotoCase{"N \"412\" Enter", 22},
                      GotoCase{"N \"9999\" Enter", 22}, GotoCase{"N \"57\" Esc", 22},
                      // Keypad 7, 1, 4, 6 and 0 act as editing keys; 2, 3, 5, 8, 9 type.
                      GotoCase{"N KP5 KP8 Enter", 57}, GotoCase{"N KP2 KP7 KP3 Enter", 2},
                      GotoCase{"N KP3 KP1 KP9 Enter", 8}, GotoCase{"N KP9 KP0 KP9 Enter", 98},
                      // The kept text: 123, then 5 over its first slot gives 523.
                      GotoCase{"N \"123\" Enter N 5 Enter", 122},
                      GotoCase{"N \"123\" Enter N Enter", 122}));

// 523 is past the end line, 411, so the view stays where 123 put it. The last N only reopens the
// prompt to show the kept text.
TEST(GotoLineTest, RefusedNumberKeepsTheFieldText) {
    Session session(numberedLines(410));
    session.run("N \"123\" Enter N 5 Enter N");
    EXPECT_EQ(session.view().topLine, 122);  // 523 was refused
    EXPECT_EQ(session.row(24).substr(19, 3), "523");
    EXPECT_EQ(session.cursor().column, 19);  // on the first slot
}

// Index 410 is one past the last of the 410 lines: the status line counts it as 0411, but no text
// row has anything to show.
TEST(GotoLineTest, EndLineOnTopShowsNoLines) {
    Session session(numberedLines(410));
    session.run("N \"411\" Enter");
    for (int row = 1; row <= 23; ++row) EXPECT_EQ(session.trimmedRow(row), "") << row;
    EXPECT_NE(session.row(24).find("Row=0411"), std::string::npos);
}

TEST(GotoLineTest, NearTheEndRowsBelowTheLastLineStayBlank) {
    Session session(numberedLines(410));
    session.run("N \"400\" Enter");
    EXPECT_EQ(session.trimmedRow(1), "Line 400");
    EXPECT_EQ(session.trimmedRow(11), "Line 410");
    EXPECT_EQ(session.trimmedRow(12), "");
}

TEST(GotoLineTest, PromptAndCursor) {
    Session session(numberedLines(30));
    session.run("N");
    EXPECT_EQ(session.row(24).substr(0, 18), "Enter line number:");
    EXPECT_EQ(session.cursor().row, 24);
    EXPECT_EQ(session.cursor().column, 19);
    // Columns 18 and 23 lie just outside the field, so these four checks pin it to columns 19 to
    // 22.
    EXPECT_EQ(session.attribute(24, 18), 0x0F);
    EXPECT_EQ(session.attribute(24, 19), 0x70);
    EXPECT_EQ(session.attribute(24, 22), 0x70);
    EXPECT_EQ(session.attribute(24, 23), 0x0F);
}

// A document of at most 9,999 lines keeps four digits and the status line
// as it always was; a longer one gets as many as its line count has, and
// the status line gives up "Keys=" for their room.
struct RowDigitsCase {
    int lines;
    const char* keys;
    const char* status;  // row 24 after the keys
};

class RowDigitsTest : public ::testing::TestWithParam<RowDigitsCase> {};

TEST_P(RowDigitsTest, StatusLineAndGoToLineTakeTheLineCountsDigits) {
    const RowDigitsCase& c = GetParam();
    Session session(numberedLines(c.lines));
    session.run(c.keys);
    EXPECT_EQ(session.row(24), c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RowDigitsTest,
    ::testing::Values(
        RowDigitsCase{9999, "",
                      "Esc=Quit,T=Print,F=Find,C=Cont,Keys=↑,↓,→,←,PgUp,PgDn,Home,End,Row=0001,"
                      "Col=001 "},
        RowDigitsCase{9999, "N \"9999\" Enter",
                      "Esc=Quit,T=Print,F=Find,C=Cont,Keys=↑,↓,→,←,PgUp,PgDn,Home,End,Row=9999,"
                      "Col=001 "},
        RowDigitsCase{10000, "",
                      "Esc=Quit,T=Print,F=Find,C=Cont,↑,↓,→,←,PgUp,PgDn,Home,End,Row=00001,Col="
                      "001     "},
        RowDigitsCase{10000, "N \"10000\" Enter Right",
                      "Esc=Quit,T=Print,F=Find,C=Cont,↑,↓,→,←,PgUp,PgDn,Home,End,Row=10000,Col="
                      "021     "},
        RowDigitsCase{123456, "N \"123456\" Enter",
                      "Esc=Quit,T=Print,F=Find,C=Cont,↑,↓,→,←,PgUp,PgDn,Home,End,Row=123456,Col="
                      "001    "},
        // Past the end: refused.
        RowDigitsCase{123456, "N \"123458\" Enter",
                      "Esc=Quit,T=Print,F=Find,C=Cont,↑,↓,→,←,PgUp,PgDn,Home,End,Row=000001,Col="
                      "001    "},
        // The field holds six digits: a seventh is not taken.
        RowDigitsCase{123456, "N \"1234567\" Enter",
                      "Esc=Quit,T=Print,F=Find,C=Cont,↑,↓,→,←,PgUp,PgDn,Home,End,Row=123456,Col="
                      "001    "}));

TEST(GotoLineTest, FieldHasASlotADigitOfTheLineCount) {
    for (const int lines : {9999, 10000, 123456}) {
        SCOPED_TRACE(lines);
        Session session(numberedLines(lines));
        session.run("N");
        const int slots = lines > 99999 ? 6 : lines > 9999 ? 5 : 4;
        EXPECT_EQ(session.attribute(24, 19 + slots - 1), 0x70);
        EXPECT_EQ(session.attribute(24, 19 + slots), 0x0F);
    }
}

}  // namespace
}  // namespace selfdoc
