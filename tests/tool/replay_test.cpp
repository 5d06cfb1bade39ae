// selfdoc replay from outside: its output forms, key scripts, exit statuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/run_program.h"
#include "support/temp_folder.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::runProgram;
using testing::splitLines;

// SELFDOC_BINARY and SELFDOC_FIXTURES are macros the build has to define as strings; without them
// the file does not compile.
const std::string BINARY = SELFDOC_BINARY;
const std::string LONG = std::string(SELFDOC_FIXTURES) + "/long.txt";

ProgramResult replay(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {BINARY, "replay"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return runProgram(all);
}

TEST(ReplayTest, PrintsTwentyFiveRowsOfGlyphs) {
    const ProgramResult result = replay({LONG, "--banner", "Fixture ═ banner"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> rows = splitLines(result.out);
    // Without --size the screen is 80x25: a header in row 0, text in rows 1 to 23 and the status
    // line in row 24.
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_NE(rows[0].find("Fixture ═ banner"), std::string::npos);
    EXPECT_EQ(rows[9].substr(0, 29), "Press F1 for a PRESS RELEASE.");
    // The whole row is compared, trailing space included. It fills 80 cells but takes 88 bytes,
    // since each of the four arrows is three bytes in UTF-8, so size() does not give a glyph row's
    // width.
    EXPECT_EQ(rows[24],
              "Esc=Quit,T=Print,F=Find,C=Cont,Keys=↑,↓,→,←,PgUp,PgDn,Home,End,Row=0001,Col=001 ");
}

std::string repeated(const std::string& unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

TEST(ReplayTest, SizeGivesTheScreenOfATerminalOfThatSize) {
    const ProgramResult result =
        replay({LONG, "--size", "120x40", "--keys", "PgDn Esc", "--screen", "attr", "--cursor"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> rows = splitLines(result.out);
    // 40 screen rows, then the line that --cursor adds.
    ASSERT_EQ(rows.size(), 41u);
    // The attr form writes two hex digits a cell: 120 columns give 240 characters.
    for (size_t row = 0; row < 40; ++row) EXPECT_EQ(rows[row].size(), 240u) << row;
    EXPECT_EQ(rows[39], repeated("07", 120));  // Quit blanks the status line
    // After Quit the cursor is at the start of the row just above the status line: 40 - 2 = 38,
    // counting from 0.
    EXPECT_EQ(rows[40], "cursor 38 0");
    // This run leaves out Esc, which would blank the status line checked below.
    const ProgramResult text = replay({LONG, "--size", "120x40", "--keys", "PgDn"});
    const std::vector<std::string> glyphs = splitLines(text.out);
    ASSERT_EQ(glyphs.size(), 40u);
    EXPECT_EQ(glyphs[1].substr(0, 7), "Line 38");  // a page of 38 rows less one
    // The status text takes 80 cells, so the other 120 - 80 = 40 become spaces before Row=. One
    // PgDn from row 1 moves 38 - 1 = 37 rows, to 0038.
    EXPECT_NE(glyphs[39].find("Home,End," + std::string(40, ' ') + "Row=0038,Col=001 "),
              std::string::npos)
        << glyphs[39];
}

TEST(ReplayTest, AttributesAndCursor) {
    const ProgramResult result =
        replay({LONG, "--keys", "End Esc", "--screen", "attr", "--cursor"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> rows = splitLines(result.out);
    ASSERT_EQ(rows.size(), 26u);
    EXPECT_EQ(rows[0], repeated("0F", 80));   // header
    EXPECT_EQ(rows[1], repeated("07", 80));   // the last code drawn was ~07
    EXPECT_EQ(rows[24], repeated("07", 80));  // Quit blanks the status line
    EXPECT_EQ(rows[25], "cursor 23 0");
}

TEST(ReplayTest, AnsiFormShowsColours) {
    const ProgramResult result = replay({LONG, "--screen", "ansi"});
    ASSERT_EQ(result.status, 0) << result.err;
    // Bright white on blue from the opening code: SGR 97 on 44.
    EXPECT_NE(result.out.find("\x1b[0;97;44m"), std::string::npos);
    EXPECT_EQ(splitLines(result.out).size(), 25u);
}

TEST(ReplayTest, KeysOfEveryKindDriveTheViewer) {
    const ProgramResult result =
        replay({LONG, "--keys", "f \"release\" enter PGDN shift+f1 Down", "--cursor"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> rows = splitLines(result.out);
    // Counted from 0, the match is on row 8; PgDn adds 23 text rows less one, Down adds 1, and 31
    // is shown as 0032. Shift+F1 adds nothing to the sum.
    EXPECT_NE(rows[24].find("Row=0032"), std::string::npos) << rows[24];  // 8 + 22 + 1
    // No Esc was sent, so the cursor is still parked in the last cell of the screen.
    EXPECT_EQ(rows[25], "cursor 24 79");
}

TEST(ReplayTest, UsageErrorsExitTwoAndNameTheProblem) {
    const struct {
        std::vector<std::string> arguments;
        // Only a part of the expected message, so the later --size cases give just the quoted
        // value. They include sizes one past each limit, such as 79 columns or 101 rows.
        const char* message;
    } cases[] = {
        {{LONG, "--keys", "Up Sideways"}, "unknown key 'Sideways'"},
        {{LONG, "--keys", "\"open"}, "no closing quote"},
        {{LONG, "--keys", "\"a\\qb\""}, "unknown escape '\\q' in the text \"a\\qb\""},
        {{LONG, "--screen", "pixels"}, "unknown screen form 'pixels'"},
        {{LONG, "--encoding", "latin1"}, "unknown encoding 'latin1'"},
        {{LONG, "--frobnicate"}, "unknown option '--frobnicate'"},
        {{}, "no DOCUMENT given"},
        {{LONG, "--keys"}, "--keys needs a value"},
        {{LONG, "--size", "79x25"}, "--size '79x25': want COLSxROWS, 80x25 up to 255x100"},
        {{LONG, "--size", "80x24"}, "--size '80x24'"},
        {{LONG, "--size", "256x40"}, "--size '256x40'"},
        {{LONG, "--size", "120x101"}, "--size '120x101'"},
        {{LONG, "--size", "120"}, "--size '120'"},
        {{LONG, "--size", "120x40x2"}, "--size '120x40x2'"},
        {{LONG, "--size", "x40"}, "--size 'x40'"},
        {{LONG, "--size", "+120x40"}, "--size '+120x40'"},
    };
    for (const auto& c : cases) {
        const ProgramResult result = replay(c.arguments);
        EXPECT_EQ(result.status, 2) << c.message;
        // rfind from position 0 can match only at the start, so this tests a prefix.
        EXPECT_EQ(result.err.rfind("selfdoc: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

TEST(ReplayTest, RefusedDocumentsExitOneWithTheirPlace) {
    const testing::TempFolder folder("replay");
    const fs::path dir = folder.path();
    const fs::path bad = dir / "bad.txt";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // replay reads it. The space after \xff also ends the hex escape, which would otherwise take
    // in the f of "fine".
    std::ofstream(bad) << "fine\nnot \xff fine\n";
    ProgramResult result = replay({bad.string()});
    EXPECT_EQ(result.status, 1);
    // The place is line and column, both from 1: "not " fills columns 1 to 4, so the bad byte is
    // at 2:5.
    EXPECT_EQ(result.err.rfind("selfdoc: " + bad.string() + ":2:5: ", 0), 0u) << result.err;
    result = replay({(dir / "missing.txt").string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("missing.txt"), std::string::npos);
}

TEST(ReplayTest, HelpAndVersion) {
    ProgramResult result = replay({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("usage: selfdoc replay DOCUMENT"), std::string::npos);
    result = runProgram({BINARY, "--version"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind("selfdoc ", 0), 0u);
    result = runProgram({BINARY});
    EXPECT_EQ(result.status, 2);
    result = runProgram({BINARY, "dance"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("unknown command 'dance'"), std::string::npos);
}

TEST(ReplayTest, WriteOutFilesAreRelativeToTheWorkingDirectory) {
    const testing::TempFolder folder("cwd");
    const fs::path dir = folder.path();
    // T asks for a file name, the quoted text answers it and Enter confirms. The program runs in
    // the temporary folder, so a relative LONG would be looked up there.
    const ProgramResult result =
        runProgram({BINARY, "replay", LONG, "--keys", "T \"copy.txt\" Enter"}, dir.string());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::exists(dir / "copy.txt"));
    // 410 is the fixture's line count, one CR for each, and 3 is the length of END.
    EXPECT_EQ(fs::file_size(dir / "copy.txt"), fs::file_size(LONG) + 410 + 3);  // CR per line, END
}

}  // namespace
}  // namespace selfdoc
