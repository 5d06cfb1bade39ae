// The screen in memory behaves as the BIOS video services do.
#include "console/screen_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "console/screen_dump.h"

namespace selfdoc {
namespace {

// Trailing blanks are dropped, so a blank row gives "" whatever its attributes; a test that cares
// for colour must look at the cells. Leading blanks stay and show the column where text starts.
std::string rowText(const ScreenBuffer& screen, uint8_t row) {
    std::string text;
    for (uint8_t column = 0; column < SCREEN_COLUMNS; ++column)
        text += static_cast<char>(screen.cell(row, column).character);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Puts "row R" at the start of every row in attribute 0x10 + R.
void fillRows(ScreenBuffer& screen) {
    // The cursor is set for each character because writeCell leaves it where it was. Row 2 gets
    // attribute 0x12 and row 24 gets 0x28, so a moved cell still tells which row it came from.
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
    screen.writeCell('x', 0x70, 64);
    EXPECT_EQ(rowText(screen, 5), std::string(9, ' ') + std::string(64, 'x'));
    // 64 cells from column 9 end at column 72, so column 73 must still have the attribute of a
    // fresh screen.
    EXPECT_EQ(screen.cell(5, 72).attribute, 0x70);
    EXPECT_EQ(screen.cell(5, 73).attribute, 0x07);
    EXPECT_EQ(screen.getCursor().row, 5);
    EXPECT_EQ(screen.getCursor().column, 9);
    // A count beyond the row's end stops at column 79.
    screen.setCursor(7, 70);
    // Only 10 of the 30 fit in columns 70 to 79; the rest must not run on into row 8.
    screen.writeCell('y', 0x1F, 30);
    EXPECT_EQ(rowText(screen, 7), std::string(70, ' ') + std::string(10, 'y'));
    EXPECT_EQ(rowText(screen, 8), "");
}

TEST(ScreenBufferTest, TeletypeKeepsAttributesAndCarriageReturnGoesToColumnZero) {
    ScreenBuffer screen;
    screen.setCursor(24, 0);
    // Gives the whole row its attribute and leaves the cursor alone. The characters teletype puts
    // there later must keep 0x0F.
    screen.writeCell(' ', 0x0F, 80);
    screen.setCursor(24, 50);
    screen.teletype(0x0D);
    // From column 0, 79 characters fill columns 0 to 78 and leave the cursor on 79. Had the screen
    // scrolled, the text would stand in row 23.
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
    // The arguments are the line count, then top, left, bottom and right, all inclusive, then the
    // fill attribute. Rows 0 and 24 lie just outside the window and must keep their text.
    screen.scrollDown(0, 1, 0, 23, 79, 0x1F);
    EXPECT_EQ(rowText(screen, 0), "row 0");
    EXPECT_EQ(rowText(screen, 24), "row 24");
    for (uint8_t row = 1; row <= 23; ++row) {
        EXPECT_EQ(rowText(screen, row), "") << int(row);
        // Column 79 had no text, so its attribute shows that the fill reaches the window's right
        // edge and isn't limited to cells that held something.
        EXPECT_EQ(screen.cell(row, 79).attribute, 0x1F);
    }
}

TEST(ScreenBufferTest, ScrollsMoveTheWindowsContentAndFillTheUncoveredRow) {
    ScreenBuffer up;
    fillRows(up);
    // Row 1 is lost, rows 2 to 23 move up by one, and row 23 is uncovered and filled with 0x2E.
    up.scrollUp(1, 1, 0, 23, 79, 0x2E);
    EXPECT_EQ(rowText(up, 1), "row 2");
    EXPECT_EQ(up.cell(1, 0).attribute, 0x12);  // cells move with their attributes
    EXPECT_EQ(rowText(up, 22), "row 23");
    EXPECT_EQ(rowText(up, 23), "");
    EXPECT_EQ(up.cell(23, 0).attribute, 0x2E);
    EXPECT_EQ(rowText(up, 24), "row 24");

    ScreenBuffer down;
    fillRows(down);
    // The mirror image: row 23's text is lost, row 1 is uncovered, and row 0 above the window
    // stays.
    down.scrollDown(1, 1, 0, 23, 79, 0x2E);
    EXPECT_EQ(rowText(down, 1), "");
    EXPECT_EQ(rowText(down, 2), "row 1");
    EXPECT_EQ(rowText(down, 23), "row 22");
    EXPECT_EQ(rowText(down, 0), "row 0");
}

TEST(ScreenBufferTest, PrintStringStopsAtTheDollarAndHandlesCrAndLf) {
    ScreenBuffer screen;
    screen.setCursor(2, 0);
    // The second LF moves down from row 4 to row 5 and keeps column 0, which the CR before it had
    // set. The nine characters up to the dollar then leave the cursor on column 9; rowText can't
    // show the last of them, a blank.
    screen.printString("  ab\r\n  cd\r\n\n  ENTER: $not shown");
    EXPECT_EQ(rowText(screen, 2), "  ab");
    EXPECT_EQ(rowText(screen, 3), "  cd");
    EXPECT_EQ(rowText(screen, 4), "");
    EXPECT_EQ(rowText(screen, 5), "  ENTER:");
    EXPECT_EQ(screen.getCursor().row, 5);
    EXPECT_EQ(screen.getCursor().column, 9);
}

// Each cell holds its row and column, to see where a resize puts it.
void markEveryCell(ScreenBuffer& screen) {
    // The character is the low byte of row * 7 + column, so cell (24, 79) holds 247. It can come
    // out as a blank, as at (0, 32), and attribute 0x10 then still tells a marked cell from one
    // the resize blanked. The uint8_t counters end properly because no size goes above 255.
    for (uint8_t row = 0; row < screen.rows(); ++row)
        for (uint8_t column = 0; column < screen.columns(); ++column) {
            screen.setCursor(row, column);
            screen.writeCell(static_cast<uint8_t>(row * 7 + column), 0x10, 1);
        }
}

TEST(ScreenBufferTest, AResizeKeepsTheCellsBothSizesShareAndBlanksTheRest) {
    struct Case {
        uint8_t rows, columns, toRows, toColumns;
    };
    // Both sizes grow, both shrink, or one grows while the other shrinks, each way round; the last
    // case takes a single row and column off a large screen.
    for (const Case c : {Case{25, 80, 40, 120}, Case{60, 200, 25, 80}, Case{40, 120, 60, 90},
                         Case{30, 100, 26, 255}, Case{100, 255, 99, 254}}) {
        // The unary plus turns each uint8_t into an int, which would otherwise print as a
        // character.
        SCOPED_TRACE(::testing::Message()
                     << +c.columns << "x" << +c.rows << " to " << +c.toColumns << "x" << +c.toRows);
        auto screen = std::make_unique<ScreenBuffer>();
        screen->resize(c.rows, c.columns);
        markEveryCell(*screen);
        // The last cell of the old size is the place where a smaller size must pull the cursor in.
        // Going from 120x40 to 90x60 leaves it at row 39, column 89.
        screen->setCursor(static_cast<uint8_t>(c.rows - 1), static_cast<uint8_t>(c.columns - 1));
        screen->resize(c.toRows, c.toColumns);
        ASSERT_EQ(screen->rows(), c.toRows);
        ASSERT_EQ(screen->columns(), c.toColumns);
        for (uint8_t row = 0; row < c.toRows; ++row)
            for (uint8_t column = 0; column < c.toColumns; ++column) {
                const Cell& cell = screen->cell(row, column);
                const bool shared = row < c.rows && column < c.columns;
                ASSERT_EQ(cell.character, shared ? static_cast<uint8_t>(row * 7 + column) : ' ')
                    << +row << "," << +column;
                ASSERT_EQ(cell.attribute, shared ? 0x10 : 0x07) << +row << "," << +column;
            }
        // The cursor stops at the new edges.
        EXPECT_EQ(screen->getCursor().row, std::min(c.rows, c.toRows) - 1);
        EXPECT_EQ(screen->getCursor().column, std::min(c.columns, c.toColumns) - 1);
        // Every row of the dump is a row of the new size.
        const std::string dump = dumpScreen(*screen, DumpForm::attr);
        // Two hex digits a cell and a newline a row: 120x40 gives 40 * 241 = 9640 bytes.
        EXPECT_EQ(dump.size(), c.toRows * (2u * c.toColumns + 1));
    }
}

TEST(ScreenBufferTest, AResizeKeepsToItsBoundsAndCutsAWideClusterAtTheNewEdge) {
    auto screen = std::make_unique<ScreenBuffer>();
    // A size below the standard screen is raised to it, and one above the maximum is lowered, each
    // without an error.
    screen->resize(10, 40);
    EXPECT_EQ(screen->rows(), SCREEN_ROWS);
    EXPECT_EQ(screen->columns(), SCREEN_COLUMNS);
    screen->resize(255, 255);
    EXPECT_EQ(screen->rows(), MAX_SCREEN_ROWS);
    EXPECT_EQ(screen->columns(), MAX_SCREEN_COLUMNS);
    screen->resize(25, 100);
    const uint8_t wide[] = {0xE4, 0xB8, 0x80};  // U+4E00, two cells wide
    screen->setCursor(3, 89);
    screen->writeCluster(wide, 3, 2, 0x1E);
    // The cluster covers columns 89 and 90, and a width of 90 ends at column 89. Its first half
    // can't stand alone, so it becomes a blank in the cluster's own colour.
    screen->resize(25, 90);
    EXPECT_FALSE(screen->cell(3, 89).wide());
    EXPECT_EQ(screen->cell(3, 89).character, ' ');
    EXPECT_EQ(screen->cell(3, 89).attribute, 0x1E);
}

TEST(ScreenBufferTest, AttrDumpIsHexOfEveryCell) {
    ScreenBuffer screen;
    screen.setCursor(0, 0);
    screen.writeCell('a', 0xAB, 1);
    const std::string dump = dumpScreen(screen, DumpForm::attr);
    EXPECT_EQ(dump.substr(0, 4), "AB07");
    // 80 cells of two digits put the first newline at 160.
    EXPECT_EQ(dump.find('\n'), 160u);
}

TEST(ScreenBufferTest, CellsDumpIsCharacterThenAttributeOfEveryCell) {
    ScreenBuffer screen;
    screen.setCursor(24, 79);
    screen.writeCell(0xDB, 0x1E, 1);
    const std::string dump = dumpScreen(screen, DumpForm::cells);
    EXPECT_EQ(dump.substr(0, 8), "20072007");
    // Each cell takes four digits here, two for the character and two for the attribute, so a row
    // is 321 bytes with its newline.
    ASSERT_EQ(dump.size(), 25u * (80 * 4 + 1));
    EXPECT_EQ(dump.find('\n'), 320u);
    EXPECT_EQ(dump.substr(dump.size() - 5), "DB1E\n");
}

}  // namespace
}  // namespace selfdoc
