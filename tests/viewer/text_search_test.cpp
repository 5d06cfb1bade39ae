// F and C: the case-blind search of raw line bytes.
#include <gtest/gtest.h>

#include "support/session.h"

namespace selfdoc {
namespace {

using testing::Session;

std::string searchDocument() {
    std::vector<std::string> text;
    for (int i = 0; i < 60; ++i) text.push_back("filler " + std::to_string(i));
    text[0] = "~1F";
    text[4] = "~1F";
    text[8] = "Press ~8FF1~07 for a PRESS RELEASE.";
    text[20] = "another press here";
    text[30] = "co~0Elour";
    text[59] = "the last word";
    return testing::lines(text);
}

struct SearchCase {
    const char* keys;
    int topLine;
};

class SearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchTest, BringsTheLineToTheTop) {
    const SearchCase& c = GetParam();
    Session session(searchDocument());
    session.run(c.keys);
    EXPECT_EQ(session.view().topLine, c.topLine) << c.keys;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchTest,
    ::testing::Values(SearchCase{"F \"press\" Enter", 8}, SearchCase{"F \"PrEsS\" Enter", 8},
                      SearchCase{"F \"press\" Enter C", 20},
                      SearchCase{"F \"press\" Enter C C", 8},  // wraps to the start
                      SearchCase{"F \"press\" Enter F Enter",
                                 8},                    // the match past byte 0 is found again
                      SearchCase{"F \"1F\" Enter", 0},  // markup bytes match: line 0 from byte 1
                      SearchCase{"F \"1F\" Enter C", 4},
                      SearchCase{"F \"colour\" Enter", 0},  // a code inside the word hides it
                      SearchCase{"F \"END\" Enter", 0},     // the end line is never searched
                      SearchCase{"F \"nothing\" Enter", 0}, SearchCase{"C", 0},  // C before any F
                      SearchCase{"F \"press\" Enter F Esc C", 8},     // Esc empties the field
                      SearchCase{"N \"5\" Enter F \"1F\" Enter", 4},  // from byte 1 of the top line
                      SearchCase{"N \"61\" Enter C", 60},  // end line on top: nothing to find
                      SearchCase{"N \"61\" Enter F \"press\" Enter C", 20},
                      SearchCase{"F \"press\" Enter N \"61\" Enter C", 8},
                      // from the end line the wrap reaches the last line too
                      SearchCase{"F \"last word\" Enter N \"61\" Enter C", 59}));

TEST(SearchTest, FoundTextIsUpperCaseInTheNextPrompt) {
    Session session(searchDocument());
    session.run("F \"press\" Enter F");
    EXPECT_EQ(session.trimmedRow(24).substr(0, 20), "Enter string:  PRESS");
    EXPECT_EQ(session.cursor().row, 24);
    EXPECT_EQ(session.cursor().column, 15);
    for (int column = 15; column < 78; ++column) EXPECT_EQ(session.attribute(24, column), 0x70);
}

TEST(SearchTest, PromptCoversTheStatusLine) {
    Session session(searchDocument());
    session.run("F");
    EXPECT_EQ(session.row(24).substr(0, 13), "Enter string:");
    EXPECT_EQ(session.attribute(24, 0), 0x0F);
    EXPECT_EQ(session.attribute(24, 77), 0x70);  // the bar: columns 15 to 77
    EXPECT_EQ(session.attribute(24, 78), 0x0F);
}

TEST(SearchTest, TextOnlyOnTheTopLineAtByteZeroIsFoundByTheSecondPass) {
    // Down puts line 1 on top and Right shifts it by 20, so the first pass
    // reads line 1 from byte 21 on and then the lines below: no "unique"
    // there. Only the second pass, which reads line 1 whole, finds it, and
    // the find resets the shift.
    std::vector<std::string> text(40, "filler");
    text[1] = "unique word, and more words after it";
    Session shifted(testing::lines(text));
    shifted.run("Down Right");
    ASSERT_EQ(shifted.view().topLine, 1);
    ASSERT_EQ(shifted.view().columnOffset, 20);
    Session session(testing::lines(text));
    session.run("Down Right F \"unique\" Enter");
    EXPECT_EQ(session.view().topLine, 1);
    EXPECT_EQ(session.view().columnOffset, 0);
}

TEST(SearchTest, ContinueResetsTheShiftOnlyWhenItFinds) {
    Session found(searchDocument());
    found.run("F \"press\" Enter Right C");
    EXPECT_EQ(found.view().columnOffset, 0);
    Session missed(searchDocument());
    missed.run("F \"zzz\" Enter Right C");
    EXPECT_EQ(missed.view().columnOffset, 20);
}

TEST(SearchTest, SixtyTwoCharactersAreSearchedSixtyThreeAreNot) {
    const std::string text62(62, 'q');
    std::vector<std::string> lines = {"top", "x", text62 + "q", "y"};
    Session searched(testing::lines(lines));
    searched.run("F \"" + text62 + "\" Enter");
    EXPECT_EQ(searched.view().topLine, 2);
    EXPECT_EQ(searched.viewer().state.patternLength, 62);

    Session full(testing::lines(lines));
    full.run("F \"" + text62 + "q\" Enter");
    EXPECT_EQ(full.view().topLine, 0);
    EXPECT_EQ(full.viewer().state.patternLength, 0);
    // Not searched, so not folded either: C then compares lower case and fails.
    Session folded(testing::lines({"top", "QQ", "qq"}));
    folded.run("F \"" + std::string(63, 'q') + "\" Enter C");
    EXPECT_EQ(folded.view().topLine, 0);
}

TEST(SearchTest, EscKeepsThePatternLength) {
    Session session(searchDocument());
    session.run("F \"press\" Enter F Esc");
    EXPECT_EQ(session.viewer().state.patternLength, 5);
    EXPECT_EQ(session.viewer().state.patternField.slots[0], 0);
}

TEST(SearchTest, OnlyLettersFold) {
    Session session(testing::lines({"top", "\u00e9T\u00c9", "[x]", "{X}"}));
    session.run("F \"{x}\" Enter");
    EXPECT_EQ(session.view().topLine, 3);  // "[" and "{" differ: only a-z fold
}

}  // namespace
}  // namespace selfdoc
