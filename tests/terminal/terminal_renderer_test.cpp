// The renderer: what it writes must make a terminal show the screen in
// memory exactly, and write little doing it.
#include "terminal/terminal_renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>

#include "console/sgr.h"
#include "support/session.h"
#include "terminal/vt_model.h"
#include "text/cp437.h"
#include "text/string_sink.h"

namespace selfdoc {
namespace {

using testing::VtModel;

// Expects the model terminal to show screen rows from `firstRow` on, cell
// for cell: the glyph, and the colours a cell shows (a blank only its
// background).
void expectShows(const VtModel& terminal, const ScreenBuffer& screen, int firstRow,
                 bool utf8 = true) {
    ASSERT_EQ(terminal.problem(), "");
    for (int row = firstRow; row < screen.rows(); ++row) {
        for (int column = 0; column < screen.columns(); ++column) {
            const Cell& want = screen.cell(static_cast<uint8_t>(row), static_cast<uint8_t>(column));
            const VtModel::Cell& got = terminal.cell(row - firstRow, column);
            const std::string glyph = utf8 ? std::string(cp437GlyphUtf8(want.character))
                                           : std::string(1, asciiStandIn(want.character));
            ASSERT_EQ(got.glyph, glyph) << "row " << row << " column " << column;
            const int background = 40 + ansiColour((want.attribute >> 4) & 7);
            ASSERT_EQ(got.background, background) << "row " << row << " column " << column;
            if (glyph == " ") continue;
            const int foreground = (want.attribute & 8 ? 90 : 30) + ansiColour(want.attribute & 7);
            ASSERT_EQ(got.foreground, foreground) << "row " << row << " column " << column;
            ASSERT_EQ(got.blink, (want.attribute & 0x80) != 0)
                << "row " << row << " column " << column;
        }
    }
    const CursorPosition cursor = screen.getCursor();
    EXPECT_EQ(terminal.cursorRow(), cursor.row - firstRow);
    EXPECT_EQ(terminal.cursorColumn(), cursor.column);
}

void writeText(ScreenBuffer& screen, uint8_t row, uint8_t column, const std::string& text,
               uint8_t attribute) {
    for (const char c : text) {
        screen.setCursor(row, column++);
        screen.writeCell(static_cast<uint8_t>(c), attribute, 1);
    }
}

// Lines that differ from each other in most of their cells.
std::string textOfLine(int line) {
    return std::to_string(line) + " " +
           std::string(static_cast<size_t>(10 + line * 37 % 50),
                       static_cast<char>('a' + line % 26));
}

// A viewer-like screen: header, a window of text lines in `window`
// colours, a status line.
ScreenBuffer viewerScreen(int firstLine, uint8_t window = 0x1F) {
    ScreenBuffer screen;
    screen.scrollDown(0, 1, 0, 23, 79, window);
    writeText(screen, 0, 30, "Banner of the document", 0x0F);
    for (uint8_t row = 1; row <= 23; ++row)
        writeText(screen, row, 0, textOfLine(firstLine + row), window);
    screen.setCursor(24, 0);
    screen.writeCell(' ', 0x0F, 80);
    writeText(screen, 24, 0, "Esc=Quit \x18\x19\x1a\x1b Row=0001", 0x0F);
    screen.setCursor(24, 79);
    return screen;
}

// The options the viewer's layout gives: rows 1 to 23 scroll.
RendererOptions viewerOptions(bool utf8, bool backColourErase, bool shiftCharacters = false) {
    RendererOptions options;
    options.utf8 = utf8;
    options.backColourErase = backColourErase;
    options.scrollTop = 1;
    options.rowsBelowScroll = 1;
    options.shiftCharacters = shiftCharacters;
    return options;
}

// Moves the cells of rows `top` to `bottom` sideways by `distance`
// columns (> 0 to the left, as the text after Right), filling the cells
// that come into view with blanks of `fill`.
void shiftRows(ScreenBuffer& screen, uint8_t top, uint8_t bottom, int distance, uint8_t fill) {
    const ScreenBuffer before = screen;
    for (uint8_t row = top; row <= bottom; ++row) {
        for (int column = 0; column < SCREEN_COLUMNS; ++column) {
            const int from = column + distance;
            screen.setCursor(row, static_cast<uint8_t>(column));
            if (from >= 0 && from < SCREEN_COLUMNS) {
                const Cell& cell = before.cell(row, static_cast<uint8_t>(from));
                screen.writeCell(cell.character, cell.attribute, 1);
            } else {
                screen.writeCell(' ', fill, 1);
            }
        }
    }
    screen.setCursor(before.getCursor().row, before.getCursor().column);
}

using RegionCursor = VtModel::RegionCursor;

struct TerminalSetup {
    const char* name;
    RendererOptions options;
    uint8_t rows;
    RegionCursor regionCursor = RegionCursor::home;
};

class RendererTest : public ::testing::TestWithParam<TerminalSetup> {};

TEST_P(RendererTest, RandomUpdatesAlwaysLeaveTheTerminalShowingTheScreen) {
    const TerminalSetup setup = GetParam();
    TerminalRenderer renderer(setup.options);
    renderer.setShownRows(setup.rows);
    const int firstRow = SCREEN_ROWS - setup.rows;
    VtModel terminal(setup.rows, SCREEN_COLUMNS, setup.options.backColourErase, setup.regionCursor);
    ScreenBuffer screen = viewerScreen(0);
    std::mt19937 random(7);
    const auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int round = 0; round < 400; ++round) {
        StringSink out;
        renderer.update(screen, out);
        terminal.feed(out.bytes);
        expectShows(terminal, screen, firstRow, setup.options.utf8);
        if (::testing::Test::HasFatalFailure()) return;
        // One to three changes of the kinds the viewer makes.
        for (int change = pick(1, 3); change > 0; --change) {
            const uint8_t attribute = static_cast<uint8_t>(pick(0, 255));
            switch (pick(0, 6)) {
                case 0:  // a line of text anywhere
                    writeText(screen, static_cast<uint8_t>(pick(0, 24)),
                              static_cast<uint8_t>(pick(0, 70)),
                              std::string(static_cast<size_t>(pick(1, 12)),
                                          static_cast<char>(pick(0, 255))),
                              attribute);
                    break;
                case 1:
                    screen.scrollUp(static_cast<uint8_t>(pick(1, 3)), 1, 0, 23, 79, attribute);
                    break;
                case 2:
                    screen.scrollDown(static_cast<uint8_t>(pick(1, 3)), 1, 0, 23, 79, attribute);
                    break;
                case 3:  // a clear of the window
                    screen.scrollDown(0, 1, 0, 23, 79, attribute);
                    break;
                case 4:  // a bar of one character, as the input field draws
                    screen.setCursor(static_cast<uint8_t>(pick(0, 24)),
                                     static_cast<uint8_t>(pick(0, 79)));
                    screen.writeCell(static_cast<uint8_t>(pick(0, 255)), attribute,
                                     static_cast<uint16_t>(pick(1, 80)));
                    break;
                case 5: {  // the text moved sideways
                    const int distance = pick(-40, 40);
                    const uint8_t top = static_cast<uint8_t>(pick(0, 24));
                    shiftRows(screen, top, static_cast<uint8_t>(pick(top, 24)), distance,
                              attribute);
                    break;
                }
                default:
                    break;
            }
        }
        screen.setCursor(static_cast<uint8_t>(pick(firstRow, 24)),
                         static_cast<uint8_t>(pick(0, 79)));
        if (round % 97 == 0) renderer.invalidate();
        if (round % 97 == 0) terminal.feed("\x1b[0m");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, RendererTest,
    ::testing::Values(TerminalSetup{"utf8_bce_25", viewerOptions(true, true), 25},
                      TerminalSetup{"utf8_nobce_25", viewerOptions(true, false), 25},
                      TerminalSetup{"utf8_bce_24", viewerOptions(true, true), 24},
                      TerminalSetup{"ascii_nobce_24", viewerOptions(false, false), 24},
                      TerminalSetup{"ascii_bce_25", viewerOptions(false, true), 25},
                      TerminalSetup{"utf8_bce_25_cursor_stays", viewerOptions(true, true), 25,
                                    RegionCursor::stays},
                      TerminalSetup{"utf8_nobce_24_cursor_stays", viewerOptions(true, false), 24,
                                    RegionCursor::stays},
                      TerminalSetup{"utf8_bce_20", viewerOptions(true, true), 20},
                      TerminalSetup{"whole_screen_scrolls", RendererOptions{true, true}, 25,
                                    RegionCursor::stays},
                      TerminalSetup{"utf8_bce_25_shifts", viewerOptions(true, true, true), 25},
                      TerminalSetup{"utf8_nobce_24_shifts", viewerOptions(true, false, true), 24},
                      TerminalSetup{"ascii_bce_25_shifts", viewerOptions(false, true, true), 25},
                      TerminalSetup{"utf8_bce_20_shifts_cursor_stays",
                                    viewerOptions(true, true, true), 20, RegionCursor::stays}),
    [](const ::testing::TestParamInfo<TerminalSetup>& param) {
        return std::string(param.param.name);
    });

// Bytes written for the step from `before` to `after`, with the terminal
// shown to match `before` first.
std::string step(TerminalRenderer& renderer, VtModel& terminal, const ScreenBuffer& before,
                 const ScreenBuffer& after) {
    StringSink out;
    renderer.update(before, out);
    terminal.feed(out.bytes);
    out.bytes.clear();
    renderer.update(after, out);
    terminal.feed(out.bytes);
    return out.bytes;
}

TEST(Renderer, WritesNothingWhenNothingChanged) {
    TerminalRenderer renderer(viewerOptions(true, true));
    VtModel terminal(25, 80, true);
    const ScreenBuffer screen = viewerScreen(0);
    EXPECT_EQ(step(renderer, terminal, screen, screen), "");
}

TEST(Renderer, WritesOnlyTheChangedCells) {
    TerminalRenderer renderer(viewerOptions(true, true));
    VtModel terminal(25, 80, true);
    const ScreenBuffer before = viewerScreen(0);
    ScreenBuffer after = before;
    writeText(after, 24, 23, "42", 0x0F);  // two digits of the status line
    after.setCursor(24, 79);
    const std::string out = step(renderer, terminal, before, after);
    expectShows(terminal, after, 0);
    // A move there, the two digits, a move back; no colour change.
    EXPECT_EQ(out, "\x1b[56D42\x1b[54C");
}

TEST(Renderer, ChangesOnlyTheColourPartsThatDiffer) {
    TerminalRenderer renderer(viewerOptions(true, true));
    VtModel terminal(25, 80, true);
    const ScreenBuffer before = viewerScreen(0);
    ScreenBuffer after = before;
    writeText(after, 5, 0, "L", 0x9F);  // the same colours, blinking
    after.setCursor(5, 1);
    const std::string out = step(renderer, terminal, before, after);
    expectShows(terminal, after, 0);
    EXPECT_EQ(out, "\x1b[6H\x1b[44;5mL");  // from the status line's colours
}

TEST(Renderer, MovesTheTextWindowByATerminalScroll) {
    struct Case {
        const char* name;
        int shift;  // lines the document moved: + down the text, - up
        const char* scroll;
    };
    for (const Case& c : {Case{"one line down", 1, "\x1b[2;24r\x1b[24H\n\x1b[r"},
                          Case{"one line up", -1, "\x1b[2;24r\x1b[2H\x1bM\x1b[r"},
                          Case{"three lines down", 3, "\x1b[2;24r\x1b[24H\n\n\n\x1b[r"}}) {
        SCOPED_TRACE(c.name);
        TerminalRenderer renderer(viewerOptions(true, true));
        VtModel terminal(25, 80, true);
        const ScreenBuffer before = viewerScreen(10);
        const ScreenBuffer after = viewerScreen(10 + c.shift);
        const std::string out = step(renderer, terminal, before, after);
        expectShows(terminal, after, 0);
        EXPECT_NE(out.find(c.scroll), std::string::npos) << ::testing::PrintToString(out);
        // The scroll and the new rows, each with a move and a colour
        // change at most; far less than a repaint of the 23 rows.
        size_t bound = strlen(c.scroll) + 12;  // with the fill colour and the move back
        const int lines = std::abs(c.shift);
        for (int i = 0; i < lines; ++i)
            bound +=
                textOfLine(c.shift > 0 ? 10 + 23 - i + c.shift : 10 + 1 + i + c.shift).size() + 12;
        EXPECT_LE(out.size(), bound) << ::testing::PrintToString(out);
    }
}

// Whether the bytes hold a CSI sequence of numbers ending in one of
// `finals`, with numbers at least `fewestDigits` characters long.
bool sendsCsi(const std::string& out, const char* finals, size_t fewestDigits = 0) {
    for (size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1)) {
        size_t end = at + 2;
        while (end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';')) ++end;
        if (end < out.size() && out[end] != 0 && strchr(finals, out[end]) != nullptr &&
            end >= at + 2 + fewestDigits)
            return true;
    }
    return false;
}

// Whether the bytes set a scroll region (DECSTBM: CSI top;bottom r).
bool setsScrollRegion(const std::string& out) { return sendsCsi(out, "r", 1); }

// A terminal may leave the cursor anywhere when the scroll region changes:
// the renderer must not count on it going home.
TEST(Renderer, PlacesTheCursorItselfAfterChangingTheScrollRegion) {
    for (const int shift : {1, -1, 3, -3}) {
        SCOPED_TRACE(shift);
        for (const uint8_t rows : {uint8_t{25}, uint8_t{24}}) {
            SCOPED_TRACE(static_cast<int>(rows));
            TerminalRenderer renderer(viewerOptions(true, true));
            renderer.setShownRows(rows);
            VtModel terminal(rows, 80, true, RegionCursor::stays);
            const ScreenBuffer before = viewerScreen(10);
            const ScreenBuffer after = viewerScreen(10 + shift);
            const std::string out = step(renderer, terminal, before, after);
            ASSERT_TRUE(setsScrollRegion(out)) << ::testing::PrintToString(out);
            expectShows(terminal, after, SCREEN_ROWS - rows);
        }
    }
}

// A screen whose rows `top` to `bottom` show lines from `firstLine` on and
// whose other rows stay as they are.
ScreenBuffer regionScreen(int firstLine, uint8_t top, uint8_t bottom) {
    ScreenBuffer screen;
    screen.scrollDown(0, 0, 0, 24, 79, 0x1F);
    for (uint8_t row = 0; row < SCREEN_ROWS; ++row) {
        const bool moving = row >= top && row <= bottom;
        writeText(screen, row, 0,
                  moving ? textOfLine(firstLine + row) : "fixed row " + std::to_string(row),
                  moving ? 0x1F : 0x0F);
    }
    screen.setCursor(24, 79);
    return screen;
}

TEST(Renderer, ScrollsTheRowsItIsToldMoveAsOne) {
    struct Case {
        const char* name;
        uint8_t top;
        uint8_t bottom;
        const char* region;  // nullptr: no terminal scroll
    };
    for (const Case& c :
         {Case{"the viewer's window", 1, 23, "\x1b[2;24r"},
          Case{"a window in the middle", 3, 20, "\x1b[4;21r"},
          Case{"the whole screen", 0, 24, "\x1b[1;25r"}, Case{"a single row", 5, 5, nullptr}}) {
        for (const int shift : {1, -2}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", shift " << shift);
            TerminalRenderer renderer(RendererOptions{
                true, true, c.top, static_cast<uint8_t>(SCREEN_ROWS - 1 - c.bottom)});
            VtModel terminal(25, 80, true);
            const ScreenBuffer before = regionScreen(10, c.top, c.bottom);
            const ScreenBuffer after = regionScreen(10 + shift, c.top, c.bottom);
            const std::string out = step(renderer, terminal, before, after);
            expectShows(terminal, after, 0);
            if (c.region == nullptr) {
                EXPECT_FALSE(setsScrollRegion(out)) << ::testing::PrintToString(out);
            } else {
                EXPECT_NE(out.find(c.region), std::string::npos) << ::testing::PrintToString(out);
            }
        }
    }
}

// The model terminal's delete and insert characters, on a row "abcdef"
// and x up to its end in blue, with the current colours red on green.
TEST(VtModel, ShiftsARowsCellsAndErasesTheOnesBroughtIn) {
    struct Case {
        const char* name;
        bool backColourErase;
        const char* bytes;  // from column 2
        const char* row;    // the row's first six cells after
        int firstBlank;     // the first cell brought in
        int blanks;
    };
    for (const Case& c : {Case{"delete two", true, "\x1b[2P", "abefxx", 78, 2},
                          Case{"delete one", false, "\x1b[P", "abdefx", 79, 1},
                          Case{"delete past the end", true, "\x1b[99P", "ab    ", 2, 78},
                          Case{"insert two", true, "\x1b[2@", "ab  cd", 2, 2},
                          Case{"insert one", false, "\x1b[@", "ab cde", 2, 1}}) {
        SCOPED_TRACE(c.name);
        VtModel terminal(3, 80, c.backColourErase);
        terminal.feed("\x1b[44mabcdef" + std::string(74, 'x') + "\x1b[31;42m\x1b[1;3H");
        terminal.feed(c.bytes);
        ASSERT_EQ(terminal.problem(), "");
        std::string row;
        for (int column = 0; column < 6; ++column) row += terminal.cell(0, column).glyph;
        EXPECT_EQ(row, c.row);
        for (int column = 0; column < 80; ++column) {
            const bool brought = column >= c.firstBlank && column < c.firstBlank + c.blanks;
            const int background = brought ? (c.backColourErase ? 42 : -1) : 44;
            EXPECT_EQ(terminal.cell(0, column).background, background) << "column " << column;
        }
        EXPECT_EQ(terminal.cursorColumn(), 2);  // the cursor stays
    }
}

// Where a row's text runs on past the window, in colours that change
// every 9 columns of the line where `coloured`.
Cell lineCell(int line, int column, bool coloured) {
    static constexpr uint8_t COLOURS[] = {0x1F, 0x1E, 0x4F, 0x9A};
    if (column >= 30 + line * 23 % 150) return Cell{' ', 0x1F};
    const char character = column % 7 == 6 ? ' ' : static_cast<char>('a' + (line + column) % 26);
    return Cell{static_cast<uint8_t>(character),
                coloured ? COLOURS[(column / 9 + line) % 4] : uint8_t{0x1F}};
}

// The viewer's screen with its text shifted left by `offset` columns.
ScreenBuffer sidewaysScreen(int offset, bool coloured) {
    ScreenBuffer screen = viewerScreen(0);
    for (uint8_t row = 1; row <= 23; ++row) {
        for (uint8_t column = 0; column < SCREEN_COLUMNS; ++column) {
            const Cell cell = lineCell(row, column + offset, coloured);
            screen.setCursor(row, column);
            screen.writeCell(cell.character, cell.attribute, 1);
        }
    }
    writeText(screen, 24, 30, "Col=" + std::to_string(offset + 1), 0x0F);
    screen.setCursor(24, 79);
    return screen;
}

// Whether the bytes delete or insert characters (CSI n P, CSI n @).
bool shiftsCharacters(const std::string& out) { return sendsCsi(out, "P@"); }

TEST(Renderer, ShiftsRowsSidewaysAndDrawsOnlyTheCellsThatCameIntoView) {
    struct Case {
        const char* name;
        int from;
        int to;
        bool coloured;
        bool backColourErase;
        const char* shift;  // in every row that has text in both screens
    };
    for (const Case& c : {Case{"right", 0, 20, false, true, "\x1b[20P"},
                          Case{"left", 40, 20, false, true, "\x1b[20@"},
                          Case{"right in colour", 20, 40, true, true, "\x1b[20P"},
                          Case{"left in colour", 20, 0, true, true, "\x1b[20@"},
                          Case{"right without erase colour", 0, 20, true, false, "\x1b[20P"},
                          Case{"left without erase colour", 20, 0, false, false, "\x1b[20@"}}) {
        SCOPED_TRACE(c.name);
        const ScreenBuffer before = sidewaysScreen(c.from, c.coloured);
        const ScreenBuffer after = sidewaysScreen(c.to, c.coloured);
        TerminalRenderer shifting(viewerOptions(true, c.backColourErase, true));
        VtModel terminal(25, 80, c.backColourErase);
        const std::string out = step(shifting, terminal, before, after);
        expectShows(terminal, after, 0);
        // Rows whose text reaches past both windows' left part are shifted.
        size_t shifts = 0;
        for (size_t at = out.find(c.shift); at != std::string::npos; at = out.find(c.shift, at + 1))
            ++shifts;
        size_t longRows = 0;
        for (int row = 1; row <= 23; ++row)
            longRows += 30 + row * 23 % 150 > std::max(c.from, c.to) + 60;
        EXPECT_GE(shifts, longRows) << ::testing::PrintToString(out);
        // Against a renderer that draws every changed cell in place.
        TerminalRenderer drawing(viewerOptions(true, c.backColourErase, false));
        VtModel other(25, 80, c.backColourErase);
        const std::string repaint = step(drawing, other, before, after);
        expectShows(other, after, 0);
        EXPECT_FALSE(shiftsCharacters(repaint));
        EXPECT_LT(out.size() * 2, repaint.size());
    }
}

TEST(Renderer, Shows24RowsWithoutTheHeaderOnA24RowTerminal) {
    TerminalRenderer renderer(viewerOptions(true, true));
    renderer.setShownRows(24);
    VtModel terminal(24, 80, true);
    const ScreenBuffer before = viewerScreen(0);
    StringSink out;
    renderer.update(before, out);
    terminal.feed(out.bytes);
    expectShows(terminal, before, 1);
    EXPECT_EQ(out.bytes.find("Banner"), std::string::npos);
    // Scrolls use the window's rows 1 to 23 of the terminal.
    const ScreenBuffer after = viewerScreen(1);
    EXPECT_NE(step(renderer, terminal, before, after).find("\x1b[1;23r"), std::string::npos);
    expectShows(terminal, after, 1);
    // Leaving puts the cursor on the status line's row, the terminal's last.
    out.bytes.clear();
    renderer.leave(out);
    terminal.feed(out.bytes);
    EXPECT_EQ(terminal.cursorRow(), 23);
    EXPECT_EQ(terminal.cursorColumn(), 0);
}

// A terminal larger than the screen: the screen in its top-left corner,
// every cell right of it and below it blank in the default colours, after
// a first paint, scrolls both ways, a page move, a change of colours and
// sideways shifts both ways (which a terminal that can delete and insert
// characters must not do by shifting rows across the screen's edge).
TEST(Renderer, KeepsATerminalsCellsBeyondTheScreenInTheDefaultColours) {
    constexpr int ROWS = 30;
    constexpr int COLUMNS = 100;
    for (const bool bce : {true, false}) {
        SCOPED_TRACE(bce ? "back-colour erase" : "no back-colour erase");
        RendererOptions options = viewerOptions(true, bce, true);
        options.widerTerminal = true;
        TerminalRenderer renderer(options);
        VtModel terminal(ROWS, COLUMNS, bce);
        // Made one at a time: a screen's storage is too large for many on the stack.
        const std::function<ScreenBuffer()> screens[] = {
            [] { return viewerScreen(0); },         [] { return viewerScreen(1); },
            [] { return viewerScreen(4); },         [] { return viewerScreen(3); },
            [] { return viewerScreen(40); },        [] { return viewerScreen(40, 0x70); },
            [] { return sidewaysScreen(0, true); }, [] { return sidewaysScreen(20, true); },
            [] { return sidewaysScreen(0, true); }, [] { return sidewaysScreen(20, false); },
            [] { return sidewaysScreen(0, false); }};
        for (const auto& make : screens) {
            const auto made = std::make_unique<ScreenBuffer>(make());
            const ScreenBuffer& screen = *made;
            StringSink out;
            renderer.update(screen, out);
            terminal.feed(out.bytes);
            expectShows(terminal, screen, 0);
            for (int row = 0; row < ROWS; ++row) {
                for (int column = row < SCREEN_ROWS ? SCREEN_COLUMNS : 0; column < COLUMNS;
                     ++column) {
                    const VtModel::Cell& cell = terminal.cell(row, column);
                    ASSERT_EQ(cell.glyph, " ") << "row " << row << " column " << column;
                    ASSERT_EQ(cell.background, -1) << "row " << row << " column " << column;
                }
            }
        }
    }
}

TEST(Renderer, LeavesTheCursorBelowTheDocumentText) {
    TerminalRenderer renderer(viewerOptions(true, true));
    VtModel terminal(25, 80, true);
    StringSink out;
    renderer.update(viewerScreen(0), out);
    renderer.leave(out);
    terminal.feed(out.bytes);
    EXPECT_EQ(terminal.cursorRow(), 24);
    EXPECT_EQ(terminal.cursorColumn(), 0);
    EXPECT_EQ(out.bytes.substr(out.bytes.size() - 9), "\x1b[0m\x1b[25H");
}

TEST(Renderer, WritesOnlyAsciiWhereTheLocaleIsNotUtf8) {
    TerminalRenderer renderer(viewerOptions(false, false));
    ScreenBuffer screen = viewerScreen(0);
    for (int byte = 0; byte < 256; ++byte) {
        screen.setCursor(static_cast<uint8_t>(2 + byte / 80), static_cast<uint8_t>(byte % 80));
        screen.writeCell(static_cast<uint8_t>(byte), 0x07, 1);
    }
    StringSink out;
    renderer.update(screen, out);
    for (const char c : out.bytes) ASSERT_LT(static_cast<unsigned char>(c), 0x80);
    EXPECT_EQ(asciiStandIn(0x00), ' ');
    EXPECT_EQ(asciiStandIn(0x18), '^');
    EXPECT_EQ(asciiStandIn(0xC4), '-');
    EXPECT_EQ(asciiStandIn(0xB3), '|');
    EXPECT_EQ(asciiStandIn(0x82), 'e');
}

// The viewer on screens of the sizes a terminal may have, key after key
// and across resizes: the terminal, brought up to date by the renderer,
// shows what the screen in memory holds (what `selfdoc replay --size`
// prints), in every combination of back-colour erase and row shifts.
TEST(Renderer, ShowsTheViewerOnScreensOfEverySize) {
    std::string text = "~1F\n";
    for (int line = 1; line <= 300; ++line) {
        text += "Line " + std::to_string(line) + " ~" + "0123456789ABCDEF"[line % 16] + "E";
        for (int word = 0; word < line % 50; ++word) text += " w" + std::to_string(word);
        text += line % 40 == 0 ? " ~#1label\n" : "\n";
    }
    struct Size {
        uint8_t columns;
        uint8_t rows;
    };
    const std::vector<std::pair<std::string, Size>> steps = {{"", {120, 40}},
                                                             {"PgDn Down Down", {120, 40}},
                                                             {"Right Right", {120, 40}},
                                                             {"Up F1 Left", {200, 60}},
                                                             {"F \"line 2\"", {200, 60}},
                                                             {"Enter PgDn", {80, 25}},
                                                             {"End Up Home", {255, 100}},
                                                             {"N \"90\"", {120, 40}},
                                                             {"Enter Right", {120, 40}}};
    for (const bool bce : {true, false}) {
        for (const bool shift : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "bce " << bce << ", shifts " << shift);
            auto session = std::make_unique<testing::Session>(text);
            auto renderer = std::make_unique<TerminalRenderer>(viewerOptions(true, bce, shift));
            std::unique_ptr<VtModel> terminal;
            Size size{80, 25};
            for (const auto& [keys, next] : steps) {
                SCOPED_TRACE(keys);
                if (next.columns != size.columns || next.rows != size.rows || !terminal) {
                    if (terminal) {
                        session->thenResize("", next.rows, next.columns);
                    } else {
                        session->size(next.rows, next.columns);
                    }
                    size = next;
                    terminal = std::make_unique<VtModel>(size.rows, size.columns, bce);
                }
                session->run(keys);
                StringSink out;
                renderer->update(session->console().screen(), out);
                terminal->feed(out.bytes);
                expectShows(*terminal, session->console().screen(), 0);
            }
        }
    }
}

}  // namespace
}  // namespace selfdoc
