// The screen in memory behaves as the BIOS video services do.
#include "console/screen_buffer.h"

#include <gtest/gtest.h>

#include "console/screen_dump.h"

namespace selfdoc {
namespace {

// Gives a row's characters without trailing blanks, so an untouched row reads as "". Written
// spaces at the end can't be told from blank cells here; a test that cares about them has to look
// at the cursor or the attribute.
std::string rowText(const ScreenBuffer& screen, uint8_t row) {
    std::string text;
    for (uint8_t column = 0; column < SCREEN_COLUMNS; ++column)
        text += static_cast<char>(screen.cell(row, column).character);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Puts "row R" at the start of every row in attribute 0x10 + R.
void fillRows(ScreenBuffer& screen) {
    // Only the cells under the text get the row's attribute, the rest of the row keeps the one it
    // had. Row 2 gets 0x12 and row 24 gets 0x28, so a moved row can be known by its colour as well
    // as its text.
    for (uint8_t row = 0; row < SCREEN_ROWS; ++row) {
        const std::string text = "row " + std::to_string(row);
        for (uint8_t column = 0; column < text.size(); ++column) {
            screen.setCursor(row, column);
            screen.writeCell(static_cast<uint8_t>(text[column]), static_cast<uint8_t>(0x10 + row),
                             1);
        }
    }
}

TEST(ScreenBufferTest, WriteCellRepeatsAlongTheRowWithoutMovingTheCursor) {
    ScreenBuffer screen;
    screen.setCursor(5, 9);
    // 64 cells from column 9 end at column 72. The checks of columns 72 and 73 pin both sides of
    // that edge, where 0x07 is the attribute of a cell never written.
    screen.writeCell('x', 0x70, 64);
    EXPECT_EQ(rowText(screen, 5), std::string(9, ' ') + std::string(64, 'x'));
    EXPECT_EQ(screen.cell(5, 72).attribute, 0x70);
    EXPECT_EQ(screen.cell(5, 73).attribute, 0x07);
    EXPECT_EQ(screen.getCursor().row, 5);
    EXPECT_EQ(screen.getCursor().column, 9);
    // A count beyond the row's end stops at column 79.
    screen.setCursor(7, 70);
    // Only 10 of the 30 cells fit from column 70. The check of row 8 shows that the other 20 don't
    // wrap.
    screen.writeCell('y', 0x1F, 30);
    EXPECT_EQ(rowText(screen, 7), std::string(70, ' ') + std::string(10, 'y'));
    EXPECT_EQ(rowText(screen, 8), "");
}

TEST(ScreenBufferTest, TeletypeKeepsAttributesAndCarriageReturnGoesToColumnZero) {
    ScreenBuffer screen;
    screen.setCursor(24, 0);
    // Colours the whole bottom row first, since teletype takes no attribute and must leave 0x0F in
    // place.
    screen.writeCell(' ', 0x0F, 80);
    screen.setCursor(24, 50);
    // Takes the cursor from column 50 back to 0 on the same row. Without it the 79 characters
    // would run past the row's end.
    screen.teletype(0x0D);
    for (int i = 0; i < 79; ++i) screen.teletype('a');
    EXPECT_EQ(screen.getCursor().row, 24);
    EXPECT_EQ(screen.getCursor().column, 79);  // no scroll after 79 characters
    EXPECT_EQ(rowText(screen, 24), std::string(79, 'a'));
    EXPECT_EQ(screen.cell(24, 0).attribute, 0x0F);
    EXPECT_EQ(rowText(screen, 23), "");
}

TEST(ScreenBufferTest, ScrollWithZeroLinesBlanksExactlyTheWindow) {
    ScreenBuffer screen;
    fillRows(screen);
    // The arguments are the line count, top, left, bottom and right, both ends included, then the
    // fill attribute. A count of 0 clears the window instead of moving it, so rows 0 and 24 just
    // outside must survive.
    screen.scrollDown(0, 1, 0, 23, 79, 0x1F);
    EXPECT_EQ(rowText(screen, 0), "row 0");
    EXPECT_EQ(rowText(screen, 24), "row 24");
    for (uint8_t row = 1; row <= 23; ++row) {
        EXPECT_EQ(rowText(screen, row), "") << int(row);
        EXPECT_EQ(screen.cell(row, 79).attribute, 0x1F);
    }
}

TEST(ScreenBufferTest, ScrollsMoveTheWindowsContentAndFillTheUncoveredRow) {
    ScreenBuffer up;
    fillRows(up);
    // Row 2 moves to row 1 and brings 0x12 along. Row 23 has nothing below it inside the window,
    // so it is blanked in 0x2E instead of taking row 24's text.
    up.scrollUp(1, 1, 0, 23, 79, 0x2E);
    EXPECT_EQ(rowText(up, 1), "row 2");
    EXPECT_EQ(up.cell(1, 0).attribute, 0x12);  // cells move with their attributes
    EXPECT_EQ(rowText(up, 22), "row 23");
    EXPECT_EQ(rowText(up, 23), "");
    EXPECT_EQ(up.cell(23, 0).attribute, 0x2E);
    EXPECT_EQ(rowText(up, 24), "row 24");

    ScreenBuffer down;
    fillRows(down);
    down.scrollDown(1, 1, 0, 23, 79, 0x2E);
    EXPECT_EQ(rowText(down, 1), "");
    EXPECT_EQ(rowText(down, 2), "row 1");
    EXPECT_EQ(rowText(down, 23), "row 22");
    EXPECT_EQ(rowText(down, 0), "row 0");
}

TEST(ScreenBufferTest, PrintStringStopsAtTheDollarAndHandlesCrAndLf) {
    ScreenBuffer screen;
    screen.setCursor(2, 0);
    // CR and LF act apart: from row 2, two CR LF pairs lead to row 4 and the lone LF to row 5,
    // still in column 0. The prompt with its trailing space is 9 characters, hence column 9 at the
    // end, though rowText drops that space.
    screen.printString("  ab\r\n  cd\r\n\n  ENTER: $not shown");
    EXPECT_EQ(rowText(screen, 2), "  ab");
    EXPECT_EQ(rowText(screen, 3), "  cd");
    EXPECT_EQ(rowText(screen, 4), "");
    EXPECT_EQ(rowText(screen, 5), "  ENTER:");
    EXPECT_EQ(screen.getCursor().row, 5);
    EXPECT_EQ(screen.getCursor().column, 9);
}

TEST(ScreenBufferTest, AttrDumpIsHexOfEveryCell) {
    ScreenBuffer screen;
    screen.setCursor(0, 0);
    screen.writeCell('a', 0xAB, 1);
    const std::string dump = dumpScreen(screen, DumpForm::attr);
    // Two hex digits for each cell: AB for the one written, 07 for its untouched neighbour. A row
    // is 80 * 2 = 160 digits, so the first line end is at index 160.
    EXPECT_EQ(dump.substr(0, 4), "AB07");
    EXPECT_EQ(dump.find('\n'), 160u);
}

TEST(ScreenBufferTest, CellsDumpIsCharacterThenAttributeOfEveryCell) {
    ScreenBuffer screen;
    screen.setCursor(24, 79);
    screen.writeCell(0xDB, 0x1E, 1);
    // Four digits for each cell, so a blank is 20 then 07, and a row is 320 digits and a line end.
    // Writing the very last cell shows that the dump runs to the final column and closes its last
    // row too.
    const std::string dump = dumpScreen(screen, DumpForm::cells);
    EXPECT_EQ(dump.substr(0, 8), "20072007");
    ASSERT_EQ(dump.size(), 25u * (80 * 4 + 1));
    EXPECT_EQ(dump.find('\n'), 320u);
    EXPECT_EQ(dump.substr(dump.size() - 5), "DB1E\n");
}

}  // namespace
}  // namespace selfdoc
