// Grapheme clusters on the screen in memory: one cell or two, the halves
// of a wide one kept together by every write and scroll, and the dumps
// replay prints of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/memory_console.h"
#include "console/screen_buffer.h"
#include "console/screen_dump.h"

namespace selfdoc {
namespace {

void putCluster(ScreenBuffer& screen, uint8_t row, uint8_t column, const std::string& utf8,
                uint8_t width, uint8_t attribute) {
    screen.setCursor(row, column);
    screen.writeCluster(reinterpret_cast<const uint8_t*>(utf8.data()),
                        static_cast<uint8_t>(utf8.size()), width, attribute);
}

std::string dumpRow(const ScreenBuffer& screen, int row, DumpForm form = DumpForm::text) {
    const std::string dump = dumpScreen(screen, form);
    size_t start = 0;
    for (int i = 0; i < row; ++i) start = dump.find('\n', start) + 1;
    std::string line = dump.substr(start, dump.find('\n', start) - start);
    if (form == DumpForm::text)
        while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

std::string cellTextOf(const Cell& cell) {
    const CellText text = cellText(cell);
    return std::string(text.bytes, text.length);
}

// The attributes of columns `from` to `from + count - 1` of a row.
std::vector<int> attributes(const ScreenBuffer& screen, uint8_t row, int from, int count) {
    std::vector<int> out;
    for (int column = from; column < from + count; ++column)
        out.push_back(screen.cell(row, static_cast<uint8_t>(column)).attribute);
    return out;
}

// Every wide cell is followed by its continuation, every continuation
// follows a wide cell.
void expectPairsWhole(const ScreenBuffer& screen, uint8_t row, const char* what) {
    for (uint8_t column = 0; column < SCREEN_COLUMNS; ++column) {
        const Cell& cell = screen.cell(row, column);
        const bool nextContinues =
            column < SCREEN_COLUMNS - 1 && screen.cell(row, column + 1).continuation();
        EXPECT_EQ(cell.wide(), nextContinues)
            << what << ", row " << int(row) << ", column " << int(column);
    }
    EXPECT_FALSE(screen.cell(row, 0).continuation()) << what;
}

TEST(ScreenClustersTest, ClustersTakeTheirCellsAndDumpAsWritten) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, uint8_t>> clusters;  // text, width
        std::string text;                                       // the row in the text dump
    };
    const std::vector<Case> cases = {
        {"Chinese", {{"中", 2}, {"文", 2}, {"字", 2}}, "中文字"},
        {"Japanese kana and kanji", {{"日", 2}, {"本", 2}, {"ご", 2}}, "日本ご"},
        {"Greek", {{"Ω", 1}, {"μ", 1}, {"έ", 1}, {"γ", 1}}, "Ωμέγ"},
        {"Russian", {{"Щ", 1}, {"ж", 1}, {"ё", 1}}, "Щжё"},
        {"Polish", {{"Ł", 1}, {"ó", 1}, {"d", 1}, {"ź", 1}}, "Łódź"},
        {"a base with a combining mark", {{"e\xCC\x81", 1}, {"x", 1}}, "e\xCC\x81x"},
        {"an emoji ZWJ sequence", {{"👩‍🔬", 2}, {"!", 1}}, "👩‍🔬!"},
        {"a flag", {{"🇵🇱", 2}}, "🇵🇱"},
        {"a family of four", {{"👨‍👩‍👧‍👦", 2}}, "👨‍👩‍👧‍👦"},
    };
    for (const Case& c : cases) {
        ScreenBuffer screen;
        uint8_t column = 3;
        for (const auto& [text, width] : c.clusters) {
            putCluster(screen, 4, column, text, width, 0x1E);
            column = static_cast<uint8_t>(column + width);
        }
        EXPECT_EQ(dumpRow(screen, 4), "   " + c.text) << c.what;
        // Every cell written, continuations too, has the attribute.
        EXPECT_EQ(attributes(screen, 4, 3, column - 3), std::vector<int>(column - 3, 0x1E))
            << c.what;
        EXPECT_EQ(screen.cell(4, column).attribute, 0x07) << c.what;
        EXPECT_EQ(screen.getCursor().column, column - c.clusters.back().second) << c.what;
    }
}

TEST(ScreenClustersTest, AWideClusterTakesItsCellAndAContinuation) {
    ScreenBuffer screen;
    putCluster(screen, 2, 10, "語", 2, 0x2F);
    const Cell& lead = screen.cell(2, 10);
    const Cell& continuation = screen.cell(2, 11);
    EXPECT_TRUE(lead.wide());
    EXPECT_EQ(cellTextOf(lead), "語");
    EXPECT_EQ(lead.character, '?');  // code page 437 has nothing nearer
    EXPECT_TRUE(continuation.continuation());
    EXPECT_EQ(cellTextOf(continuation), "");
    EXPECT_EQ(continuation.attribute, 0x2F);
    // The attr dump has one attribute per cell: the row still has 160 digits.
    EXPECT_EQ(dumpRow(screen, 2, DumpForm::attr).substr(20, 6), "2F2F07");
    EXPECT_EQ(dumpRow(screen, 2, DumpForm::attr).size(), 160u);
}

TEST(ScreenClustersTest, WritingOverEitherHalfBlanksTheOtherInItsColour) {
    struct Case {
        const char* what;
        void (*write)(ScreenBuffer&);
        std::string text;
        std::vector<int> attributes;  // columns 9 to 13
    };
    const std::vector<Case> cases = {
        {"a cell over the first half",
         [](ScreenBuffer& s) {
             s.setCursor(0, 10);
             s.writeCell('a', 0x4E, 1);
         },
         "          a 字",
         {0x07, 0x4E, 0x1F, 0x1F, 0x1F}},
        {"a cell over the second half",
         [](ScreenBuffer& s) {
             s.setCursor(0, 11);
             s.writeCell('b', 0x4E, 1);
         },
         "           b字",
         {0x07, 0x1F, 0x4E, 0x1F, 0x1F}},
        {"a run of cells ending on the first half of the next",
         [](ScreenBuffer& s) {
             s.setCursor(0, 8);
             s.writeCell('c', 0x4E, 5);
         },
         "        ccccc",
         {0x4E, 0x4E, 0x4E, 0x4E, 0x1F}},
        {"a narrow cluster over the second half",
         [](ScreenBuffer& s) { putCluster(s, 0, 11, "ж", 1, 0x4E); },
         "           ж字",
         {0x07, 0x1F, 0x4E, 0x1F, 0x1F}},
        {"a wide cluster astride two",
         [](ScreenBuffer& s) { putCluster(s, 0, 11, "本", 2, 0x4E); },
         "           本",
         {0x07, 0x1F, 0x4E, 0x4E, 0x1F}},
        {"teletype over the second half",
         [](ScreenBuffer& s) {
             s.setCursor(0, 13);
             s.teletype('t');
         },
         "          文 t",
         {0x07, 0x1F, 0x1F, 0x1F, 0x1F}},
    };
    for (const Case& c : cases) {
        ScreenBuffer screen;
        putCluster(screen, 0, 10, "文", 2, 0x1F);
        putCluster(screen, 0, 12, "字", 2, 0x1F);
        c.write(screen);
        std::string want = c.text;
        while (!want.empty() && want.back() == ' ') want.pop_back();
        EXPECT_EQ(dumpRow(screen, 0), want) << c.what;
        EXPECT_EQ(attributes(screen, 0, 9, 5), c.attributes) << c.what;
        expectPairsWhole(screen, 0, c.what);
    }
}

TEST(ScreenClustersTest, AWideClusterAtTheLastColumnShowsABlank) {
    ScreenBuffer screen;
    putCluster(screen, 3, 78, "x", 1, 0x1F);
    putCluster(screen, 3, 79, "中", 2, 0x3A);
    EXPECT_EQ(screen.cell(3, 79), (Cell{' ', 0x3A}));
    EXPECT_EQ(screen.cell(3, 78), (Cell{'x', 0x1F}));
    EXPECT_EQ(screen.cell(4, 0), (Cell{' ', 0x07}));  // nothing wraps
}

TEST(ScreenClustersTest, CodePage437CharactersAreStoredAsTheirBytes) {
    // A single code point code page 437 has, one cell wide, looks and
    // compares as the byte written with writeCell: the screens of a
    // document in either form are the same.
    const std::vector<std::pair<std::string, uint8_t>> cases = {
        {"A", 'A'}, {" ", ' '}, {"é", 0x82}, {"─", 0xC4}, {"☺", 0x01}, {"⌂", 0x7F}, {"ß", 0xE1},
    };
    for (const auto& [utf8, byte] : cases) {
        ScreenBuffer screen;
        putCluster(screen, 1, 1, utf8, 1, 0x1F);
        EXPECT_EQ(screen.cell(1, 1), (Cell{byte, 0x1F})) << utf8;
    }
    // With a mark after it, the cluster is kept as written, standing as its
    // base's byte where only code page 437 can be shown.
    ScreenBuffer screen;
    putCluster(screen, 1, 1, "e\xCC\x81", 1, 0x1F);
    EXPECT_TRUE(screen.cell(1, 1).cluster());
    EXPECT_EQ(screen.cell(1, 1).character, 'e');
}

TEST(ScreenClustersTest, StoredTextIsValidUtf8WithoutControls) {
    struct Case {
        const char* what;
        std::string written;
        std::string stored;
    };
    const std::vector<Case> cases = {
        {"a stray continuation byte", "\x80", "\xEF\xBF\xBD"},
        {"a cut sequence", "\xE4\xB8", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"an escape", "\x1B", "\xEF\xBF\xBD"},
        {"a C1 control", "a\xC2\x9B", "a\xEF\xBF\xBD"},
        {"nothing at all", "", "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        ScreenBuffer screen;
        putCluster(screen, 0, 0, c.written, 1, 0x07);
        EXPECT_EQ(cellTextOf(screen.cell(0, 0)), c.stored) << c.what;
    }
    // A cluster longer than a cell's room keeps whole code points.
    std::string marks;
    for (int i = 0; i < 20; ++i) marks += "\xCC\x81";  // U+0301 twenty times
    ScreenBuffer screen;
    putCluster(screen, 0, 0, "e" + marks, 1, 0x07);
    // 1 + 13 * 2 = 27 bytes fit in 28; half a mark never does.
    EXPECT_EQ(cellTextOf(screen.cell(0, 0)), "e" + marks.substr(0, 26));
}

TEST(ScreenClustersTest, ScrollsKeepWidePairsWhole) {
    ScreenBuffer screen;
    for (uint8_t row = 1; row <= 3; ++row) {
        putCluster(screen, row, 0, "中", 2, 0x1A);
        putCluster(screen, row, 9, "文", 2, 0x1B);   // astride the window's left edge
        putCluster(screen, row, 20, "字", 2, 0x1C);  // astride its right edge
        putCluster(screen, row, 14, "語", 2, 0x1D);  // inside it
    }
    putCluster(screen, 4, 10, "x", 1, 0x1E);
    putCluster(screen, 4, 21, "y", 1, 0x1E);
    // A window of columns 10 to 20: the pairs at its edges are cut.
    screen.scrollUp(1, 1, 10, 4, 20, 0x70);
    for (uint8_t row = 1; row <= 4; ++row) expectPairsWhole(screen, row, "scrolled");
    // Where the rows moved line up, the pairs at the edges are whole again.
    EXPECT_EQ(dumpRow(screen, 1), "中       文   語    字");
    EXPECT_EQ(dumpRow(screen, 3), "中        x");
    EXPECT_EQ(screen.cell(3, 9), (Cell{' ', 0x1B}));   // the half outside, blanked
    EXPECT_EQ(screen.cell(3, 21), (Cell{' ', 0x1C}));  // in its own colour
    EXPECT_EQ(dumpRow(screen, 4), std::string(21, ' ') + "y");
    EXPECT_EQ(screen.cell(4, 20), (Cell{' ', 0x70}));

    // The whole width scrolled down moves the pairs untouched.
    ScreenBuffer whole;
    putCluster(whole, 5, 0, "日", 2, 0x1A);
    putCluster(whole, 5, 78, "本", 2, 0x1B);
    whole.scrollDown(2, 1, 0, 23, 79, 0x07);
    EXPECT_EQ(dumpRow(whole, 7), "日" + std::string(76, ' ') + "本");
    EXPECT_TRUE(whole.cell(7, 79).continuation());
}

TEST(ScreenClustersTest, TheConsoleInterfaceWritesClusters) {
    struct NoFiles : FileServices {
        virtual ~NoFiles() = default;
        FileHandle createFile(const char*) override { return NO_FILE; }
        FileHandle openFile(const char*) override { return NO_FILE; }
        bool writeFile(FileHandle, const uint8_t*, uint32_t) override { return false; }
        bool closeFile(FileHandle) override { return false; }
        const char* lastFileError() override { return "none"; }
    } files;
    MemoryConsole memory(files);
    Console& console = memory;
    console.setCursor(24, 0);
    const std::string text = "😀";
    console.writeCluster(reinterpret_cast<const uint8_t*>(text.data()), 4, 2, 0x4F);
    console.setCursor(24, 2);
    console.writeCell('!', 0x4F, 1);
    EXPECT_EQ(dumpRow(memory.screen(), 24), "😀!");
    const std::string colours = "\x1b[0;97;41m😀!\x1b[0;37;40m ";
    EXPECT_EQ(dumpRow(memory.screen(), 24, DumpForm::ansi).substr(0, colours.size()), colours);
}

}  // namespace
}  // namespace selfdoc
