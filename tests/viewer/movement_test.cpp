// The movement commands, Quit, and keys that name no command.
#include <gtest/gtest.h>

#include "support/session.h"

namespace selfdoc {
namespace {

using testing::numberedLines;
using testing::Session;

// `topLine` counts from 0, and `columnOffset` is the number of columns the text is shifted to the
// left.
struct MoveCase {
    int documentLines;
    const char* keys;
    int topLine;
    int columnOffset;
};

class MovementTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MovementTest, EndsAtTheExpectedView) {
    const MoveCase& c = GetParam();
    Session session(numberedLines(c.documentLines));
    session.run(c.keys);
    EXPECT_EQ(session.view().topLine, c.topLine) << c.keys;
    EXPECT_EQ(session.view().columnOffset, c.columnOffset) << c.keys;
}

// The blank after each name keeps the keys apart in the script.
std::string repeat(const char* key, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += std::string(key) + " ";
    return out;
}

// The window has 23 text rows, so the last full window of 410 lines starts at 410 - 23 = 387. A
// page is 22 lines, which keeps one line in sight. PgUp from the end line gives 410 - 22 = 388 and
// is still pulled back to 387, while Down from 399 stays put instead of jumping back.
INSTANTIATE_TEST_SUITE_P(
    LongDocument, MovementTest,
    ::testing::Values(MoveCase{410, "End", 387, 0},
                      MoveCase{410, "N \"381\" Enter PgDn", 387, 0},  // 380 + 22 is clamped
                      MoveCase{410, "N \"11\" Enter PgUp", 0, 0},     // 10 - 22 is clamped
                      MoveCase{410, "PgUp", 0, 0}, MoveCase{410, "PgDn PgDn", 44, 0},
                      MoveCase{410, "End Down", 387, 0}, MoveCase{410, "Up", 0, 0},
                      MoveCase{410, "Down Down Down Up", 2, 0}, MoveCase{410, "End Home", 0, 0},
                      MoveCase{410, "Right Right Right Right", 0, 80},
                      MoveCase{410, "Right Right End", 387, 0},  // End resets the shift
                      MoveCase{410, "Right Right PgDn Down", 23,
                               40},  // the shift survives other moves
                      MoveCase{410, "Left", 0, 0},
                      // Beyond the last full window after going to line 400.
                      MoveCase{410, "N \"400\" Enter PgDn", 387, 0},
                      MoveCase{410, "N \"411\" Enter PgUp", 387, 0},
                      MoveCase{410, "N \"400\" Enter Down", 399, 0},
                      MoveCase{410, "N \"400\" Enter Up", 398, 0}));

// 23 lines just fill the window, so nothing moves; with 24 lines the last top line is 24 - 23 = 1.
// An empty document must hold at 0 and not go negative.
INSTANTIATE_TEST_SUITE_P(ShortDocuments, MovementTest,
                         ::testing::Values(MoveCase{23, "End", 0, 0}, MoveCase{23, "PgDn", 0, 0},
                                           MoveCase{23, "Down", 0, 0}, MoveCase{24, "End", 1, 0},
                                           MoveCase{24, "Down Down", 1, 0},
                                           MoveCase{0, "End PgDn Down Up PgUp", 0, 0},
                                           MoveCase{5, "Right Right Left", 0, 20}));

// 55 steps of 20 would reach 1100; the limit of 1020 is met after 51.
TEST(MovementTest, RightStopsAtTheLimit) {
    Session session(numberedLines(30));
    session.run(repeat("Right", 55));
    EXPECT_EQ(session.view().columnOffset, 1020);
}

TEST(MovementTest, LeftAndRightFromAnOffsetNotOnTheStep) {
    // A label jump leaves the mark's byte index as the shift.
    Session session(testing::lines({"start", std::string(30, '.') + "~#1x"}));
    session.run("F1");
    ASSERT_EQ(session.view().columnOffset, 30);
    Session left(testing::lines({"start", std::string(30, '.') + "~#1x"}));
    left.run("F1 Left");
    EXPECT_EQ(left.view().columnOffset, 10);
    Session twice(testing::lines({"start", std::string(30, '.') + "~#1x"}));
    // From 10 a whole step would give -10, so the second Left stops at 0.
    twice.run("F1 Left Left");
    EXPECT_EQ(twice.view().columnOffset, 0);
}

TEST(MovementTest, RightFromAFarLabelStopsAtTheLimitInsteadOfWrapping) {
    // A mark at byte 32,750 leaves a shift that 20 more would overflow.
    Session session(testing::lines({"start", std::string(32750, '.') + "~#1x"}));
    session.run("F1");
    ASSERT_EQ(session.view().columnOffset, 32750);
    Session right(testing::lines({"start", std::string(32750, '.') + "~#1x"}));
    right.run("F1 Right");
    // 32,750 + 20 = 32,770 is over 32,767, the highest signed 16-bit value. The limit of 1020
    // wins, so here Right makes the shift smaller.
    EXPECT_EQ(right.view().columnOffset, 1020);
}

TEST(MovementTest, EndPutsTheLastLineOnRow23AndShowsRow388) {
    Session session(numberedLines(410));
    session.run("End");
    EXPECT_EQ(session.trimmedRow(23), "Line 410");
    EXPECT_EQ(session.trimmedRow(1), "Line 388");
    EXPECT_NE(session.row(24).find("Row=0388"), std::string::npos);
}

// The prefix is as wide as one Right step, so a row drawn with the shift starts at "line", and one
// drawn without it would start with "#".
TEST(MovementTest, DownScrollsAndDrawsOnlyTheNewRowShifted) {
    std::vector<std::string> text;
    for (int i = 1; i <= 40; ++i)
        text.push_back(std::string(20, '#') + "line " + std::to_string(i));
    Session session(testing::lines(text));
    session.run("Right Down");
    EXPECT_EQ(session.trimmedRow(1), "line 2");
    EXPECT_EQ(session.trimmedRow(23), "line 24");
    // Scroll, one row and the status line: far less than a repaint.
    EXPECT_LT(session.console().drawingsBefore(2), 200u);
}

TEST(MovementTest, RowScrolledIntoViewTakesTheCurrentAttribute) {
    std::vector<std::string> text = {"~1Fstart"};
    for (int i = 1; i < 30; ++i) text.push_back("plain " + std::to_string(i));
    text[10] = "~2Ecolour";
    Session session(testing::lines(text));
    session.run("Down");
    EXPECT_EQ(session.attribute(23, 79), 0x2E);  // filled by the scroll
    EXPECT_EQ(session.attribute(23, 0), 0x2E);
}

TEST(MovementTest, HomeBringsBackTheOpeningColour) {
    std::vector<std::string> text = {"~1F"};
    for (int i = 1; i < 60; ++i) text.push_back(i == 30 ? "~4Ered" : "line");
    Session session(testing::lines(text));
    session.run("PgDn PgDn Home");
    EXPECT_EQ(session.attribute(5, 70), 0x1F);
    EXPECT_EQ(session.view().topLine, 0);
}

TEST(MovementTest, HomeWithoutOpeningColourKeepsTheAttribute) {
    std::vector<std::string> text = {"plain"};
    for (int i = 1; i < 60; ++i) text.push_back(i == 30 ? "~4Ered" : "line");
    Session session(testing::lines(text));
    session.run("PgDn Home");
    EXPECT_EQ(session.attribute(5, 70), 0x4E);
}

TEST(MovementTest, KeysThatNameNoCommandAreIgnoredWithoutRedraw) {
    Session session(numberedLines(100));
    // Keys 1..: each ignored key must draw nothing before the next is read.
    session.run("x 1 Enter F11 F12 Shift+F1 Tab Space Ctrl+A Alt+X PgUp Up Down");
    for (size_t key = 1; key <= 12; ++key)
        EXPECT_EQ(session.console().drawingsBefore(key), 0u) << "key " << key;
    // Down is the 13th key. Its drawing shows that the counter does register output, so the zeros
    // before it mean something.
    EXPECT_GT(session.console().drawingsBefore(13), 0u);  // Down scrolls
    EXPECT_EQ(session.view().topLine, 1);
}

TEST(MovementTest, OnlyTheScanCodeCounts) {
    // T, t, Ctrl+T and Alt+T all start the write-out prompt.
    for (const char* key : {"T", "t", "Ctrl+T", "Alt+T"}) {
        Session session(numberedLines(5));
        session.run(key);
        EXPECT_NE(session.row(2).find("If you want to write to a file"), std::string::npos) << key;
    }
    // Keypad 2 with Num Lock on shares Down's scan code.
    Session keypad(numberedLines(40));
    // Two presses move two lines, so the digit key acts as Down here, although the line number
    // field takes it as a typed 2.
    keypad.run("KP2 KP2");
    EXPECT_EQ(keypad.view().topLine, 2);
}

// Down is queued behind Esc to show that the viewer stops reading at once. The last row goes back
// to 0x07 over its full width, not to the document's 0x1F, and the cursor waits on the row above
// it.
TEST(MovementTest, QuitLeavesTheDocumentWithABlankStatusLine) {
    Session session(testing::lines({"~1Fhello", "world"}));
    session.run("Esc Down");
    EXPECT_EQ(session.trimmedRow(1), "hello");
    EXPECT_EQ(session.trimmedRow(24), "");
    for (int column = 0; column < 80; ++column) EXPECT_EQ(session.attribute(24, column), 0x07);
    EXPECT_EQ(session.cursor().row, 23);
    EXPECT_EQ(session.cursor().column, 0);
    EXPECT_EQ(session.console().keysRead(), 1u);  // nothing is read after Quit
}

}  // namespace
}  // namespace selfdoc
