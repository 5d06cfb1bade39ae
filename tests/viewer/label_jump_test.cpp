// F1 to F10: label jumps, cycling through repeated marks and wrapping.
#include <gtest/gtest.h>

#include "support/session.h"

namespace selfdoc {
namespace {

using testing::Session;

// 410 lines with marks for 0, 1, 2 and 3 at lines 27, 56, 137 and 353, and
// an empty line 26.
std::string labelledDocument() {
    std::vector<std::string> text;
    for (int i = 0; i < 410; ++i) {
        std::string line = "line " + std::to_string(i);
        if (i == 0) line = "~1F";
        if (i == 26) line = "";
        if (i == 27) line = "~#0About";
        if (i == 56) line = "~#1Getting started";
        if (i == 137) line = "~#2Keys";
        if (i == 353) line = "~#3Markup";
        text.push_back(line);
    }
    return testing::lines(text);
}

struct JumpCase {
    const char* keys;
    int topLine;
    int columnOffset;
};

class LabelJumpTest : public ::testing::TestWithParam<JumpCase> {};

TEST_P(LabelJumpTest, LandsOnTheMark) {
    const JumpCase& c = GetParam();
    Session session(labelledDocument());
    session.run(c.keys);
    EXPECT_EQ(session.view().topLine, c.topLine) << c.keys;
    EXPECT_EQ(session.view().columnOffset, c.columnOffset) << c.keys;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LabelJumpTest,
    ::testing::Values(JumpCase{"F1", 56, 0}, JumpCase{"F2", 137, 0}, JumpCase{"F10", 27, 0},
                      JumpCase{"F1 F1", 56, 0},  // a single mark: found again by the wrap
                      // ... also when a shift hides it: the second pass takes the top line whole
                      JumpCase{"F1 Right F1", 56, 0},
                      JumpCase{"F4", 0, 0},  // no such mark: nothing changes
                      JumpCase{"F9", 0, 0}, JumpCase{"F3 F1", 56, 0},  // wraps to the start
                      JumpCase{"N \"27\" Enter F10", 27, 0},           // empty line 26 on top
                      JumpCase{"N \"28\" Enter F10", 27, 0}));

TEST(LabelJumpTest, CyclesThroughRepeatedMarksAndWraps) {
    Session session(testing::lines(
        {"top", "~#5first", "x", std::string(30, '.') + "~#5middle", "y", "~#5last", "z"}));
    session.run("F5");
    EXPECT_EQ(session.view().topLine, 1);
    Session second(testing::lines(
        {"top", "~#5first", "x", std::string(30, '.') + "~#5middle", "y", "~#5last", "z"}));
    second.run("F5 F5");
    EXPECT_EQ(second.view().topLine, 3);
    EXPECT_EQ(second.view().columnOffset, 30);
    // The line then shows from its mark and every row is shifted alike.
    EXPECT_EQ(second.trimmedRow(1), "middle");
    Session wrapped(testing::lines(
        {"top", "~#5first", "x", std::string(30, '.') + "~#5middle", "y", "~#5last", "z"}));
    wrapped.run("F5 F5 F5 F5");
    EXPECT_EQ(wrapped.view().topLine, 1);
    EXPECT_EQ(wrapped.view().columnOffset, 0);
}

struct ScanCase {
    const char* line;
    bool found;
    int columnOffset;
};

class ScanLabelTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanLabelTest, FindsOnlyRealMarks) {
    const ScanCase& c = GetParam();
    Session session(testing::lines({"top", c.line}));
    session.run("F1");
    EXPECT_EQ(session.view().topLine, c.found ? 1 : 0) << c.line;
    EXPECT_EQ(session.view().columnOffset, c.columnOffset) << c.line;
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanLabelTest,
                         ::testing::Values(ScanCase{"~~#1", false, 0},  // escaped tilde
                                           ScanCase{"~#~#1", true,
                                                    2},  // a mark at the second tilde
                                           ScanCase{"~1F~#1", true, 3},  // codes are plain bytes
                                           ScanCase{"~x~#1", true, 2}, ScanCase{"~#2~#1", true, 3},
                                           ScanCase{"~#", false, 0}, ScanCase{"#1", false, 0}));

TEST(LabelJumpTest, MarkOnLineZeroIsFoundByTheSecondPass) {
    // Line 0 holds the only mark; PgDn takes it off the window first.
    std::vector<std::string> text(40, "filler");
    text[0] = "abc~#1top";
    Session paged(testing::lines(text));
    paged.run("PgDn");
    ASSERT_EQ(paged.view().topLine, 17);
    Session session(testing::lines(text));
    session.run("PgDn F1");
    EXPECT_EQ(session.view().topLine, 0);
    EXPECT_EQ(session.view().columnOffset, 3);
}

TEST(LabelJumpTest, EachFunctionKeyJumpsToItsOwnLabel) {
    // Line 10 * k + 5 holds the mark for label k, 0 to 9.
    std::vector<std::string> text(110, "filler");
    for (int label = 0; label <= 9; ++label)
        text[static_cast<size_t>(10 * label + 5)] = "~#" + std::to_string(label) + "section";
    for (int key = 1; key <= 10; ++key) {
        Session session(testing::lines(text));
        session.run("F" + std::to_string(key));
        EXPECT_EQ(session.view().topLine, 10 * (key % 10) + 5) << "F" << key;
    }
}

TEST(LabelJumpTest, FirstPassStartingOnTheSecondOfTwoTildesSeesAMark) {
    // From a shift of 0 the first pass starts at byte 1: the second tilde.
    Session session(testing::lines({"~~#1", "x", "~#1", "y"}));
    session.run("F1");
    EXPECT_EQ(session.view().topLine, 0);
    EXPECT_EQ(session.view().columnOffset, 1);
}

TEST(LabelJumpTest, AShortTopLineStartsTheSearchOnTheNextLine) {
    Session session(testing::lines({"a", "~#1", "b"}));
    session.run("F1");
    EXPECT_EQ(session.view().topLine, 1);
    EXPECT_EQ(session.view().columnOffset, 0);
}

}  // namespace
}  // namespace selfdoc
