// The renderer with grapheme clusters: terminals that count their widths
// as this program does show the screen exactly; terminals that count some
// otherwise (code point by code point, or emoji as one cell) misplace
// nothing after them.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/sgr.h"
#include "terminal/terminal_renderer.h"
#include "terminal/vt_model.h"
#include "text/string_sink.h"
#include "text/unicode_properties.h"

namespace selfdoc {
namespace {

using testing::VtModel;

struct Written {
    uint8_t width;
    std::string cluster;
};

// Lines in Chinese, Japanese, Greek, Russian, Polish and with emoji, as
// the drawing writes them: a cluster and its width each.
const std::vector<std::vector<Written>>& sampleLines() {
    static const std::vector<std::vector<Written>> lines = [] {
        std::vector<std::vector<Written>> made;
        const auto narrow = [](const std::string& text) {
            std::vector<Written> line;
            for (size_t i = 0; i < text.size();) {
                const auto lead = static_cast<unsigned char>(text[i]);
                const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
                line.push_back({1, text.substr(i, length)});
                i += length;
            }
            return line;
        };
        const auto wide = [](const std::vector<std::string>& clusters) {
            std::vector<Written> line;
            for (const std::string& cluster : clusters) line.push_back({2, cluster});
            return line;
        };
        made.push_back(wide({"中", "文", "的", "文", "本", "，", "汉", "字"}));
        made.push_back(wide({"日", "本", "語", "の", "テ", "キ", "ス", "ト"}));
        made.push_back(narrow("Ελληνικά: αβγ δεζ"));
        made.push_back(narrow("Русский текст"));
        made.push_back(narrow("Zażółć gęślą jaźń"));
        made.push_back({{2, "😀"},
                        {1, "a"},
                        {2, "👩\u200d🔬"},
                        {1, "b"},
                        {2, "🇵🇱"},
                        {1, "c"},
                        {2, "✅"},
                        {1, "d"},
                        {2, "❤\ufe0f"},
                        {1, "e\u0301"},
                        {1, "f"}});
        return made;
    }();
    return lines;
}

void writeLine(ScreenBuffer& screen, uint8_t row, uint8_t column, const std::vector<Written>& line,
               uint8_t attribute) {
    for (const Written& written : line) {
        if (column >= SCREEN_COLUMNS) return;
        screen.setCursor(row, column);
        screen.writeCluster(reinterpret_cast<const uint8_t*>(written.cluster.data()),
                            static_cast<uint8_t>(written.cluster.size()), written.width, attribute);
        column = static_cast<uint8_t>(column + written.width);
    }
}

// How terminals count: as this program does for these samples (Unicode 15
// widths of single code points, marks joining their base); code point by
// code point, emoji sequences and flags wider than this program counts
// them; and with emoji one cell wide, as terminals of older Unicode do.
int unicodeWidth(char32_t cp) { return codePointWidth(cp); }
int narrowEmojiWidth(char32_t cp) {
    if (cp >= 0x1F000 || (cp >= 0x2600 && cp < 0x2800)) return codePointWidth(cp) == 0 ? 0 : 1;
    return codePointWidth(cp);
}

// Whether a terminal of these widths shows the cluster as this program
// does: its first code point `width` cells wide, the others joining it.
bool countsAlike(const VtModel::Widths& widths, const std::string& cluster, int width) {
    bool first = true;
    for (size_t i = 0; i < cluster.size();) {
        const auto lead = static_cast<unsigned char>(cluster[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t cp = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (size_t j = 1; j < length; ++j) cp = cp << 6 | (cluster[i + j] & 0x3F);
        if (widths(cp) != (first ? width : 0)) return false;
        first = false;
        i += length;
    }
    return true;
}

// Expects the terminal to show every cell of the screen as the screen
// has it, but the cells of clusters the terminal counts otherwise.
void expectShows(const VtModel& terminal, const ScreenBuffer& screen,
                 const VtModel::Widths& widths) {
    ASSERT_EQ(terminal.problem(), "");
    for (uint8_t row = 0; row < SCREEN_ROWS; ++row) {
        for (uint8_t column = 0; column < SCREEN_COLUMNS; ++column) {
            const Cell& want = screen.cell(row, column);
            const Cell& lead = want.continuation() ? screen.cell(row, column - 1) : want;
            if (lead.cluster()) {
                const CellText text = cellText(lead);
                if (!countsAlike(widths, std::string(text.bytes, text.length), lead.width))
                    continue;
            }
            const CellText text = cellText(want);
            const VtModel::Cell& got = terminal.cell(row, column);
            const std::string where =
                "row " + std::to_string(row) + " column " + std::to_string(column);
            ASSERT_EQ(got.glyph, std::string(text.bytes, text.length)) << where;
            ASSERT_EQ(got.background, 40 + ansiColour((want.attribute >> 4) & 7)) << where;
            if (got.glyph == " ") continue;
            ASSERT_EQ(got.foreground,
                      (want.attribute & 8 ? 90 : 30) + ansiColour(want.attribute & 7))
                << where;
        }
    }
    EXPECT_EQ(terminal.cursorRow(), screen.getCursor().row);
    EXPECT_EQ(terminal.cursorColumn(), screen.getCursor().column);
}

struct Counting {
    const char* name;
    VtModel::Widths widths;
};

const std::vector<Counting>& countings() {
    static const std::vector<Counting> all = {
        {"as this program counts", unicodeWidth},
        {"emoji one cell wide", narrowEmojiWidth},
    };
    return all;
}

RendererOptions options(bool shifts) {
    RendererOptions made;
    made.backColourErase = true;
    made.scrollTop = 1;
    made.rowsBelowScroll = 1;
    made.shiftCharacters = shifts;
    return made;
}

TEST(RendererClusters, EveryTerminalShowsTheSampleLinesWhereverItCountsAlike) {
    for (const Counting& counting : countings()) {
        TerminalRenderer renderer(options(false));
        VtModel terminal(SCREEN_ROWS, SCREEN_COLUMNS, true, VtModel::RegionCursor::home,
                         counting.widths);
        ScreenBuffer screen;
        for (size_t i = 0; i < sampleLines().size(); ++i)
            writeLine(screen, static_cast<uint8_t>(2 + i), 3, sampleLines()[i], 0x1F);
        StringSink out;
        renderer.update(screen, out);
        terminal.feed(out.bytes);
        SCOPED_TRACE(counting.name);
        expectShows(terminal, screen, counting.widths);
        if (::testing::Test::HasFatalFailure()) return;
        // Where this program counts as the terminal does, the glyphs
        // are all there: nothing was left out.
        if (counting.widths.target<int (*)(char32_t)>() != nullptr &&
            *counting.widths.target<int (*)(char32_t)>() == unicodeWidth) {
            EXPECT_EQ(terminal.cell(2, 3).glyph, "中");
            EXPECT_EQ(terminal.cell(2, 4).glyph, "");
            EXPECT_EQ(terminal.cell(7, 3).glyph, "😀");
        } else {
            // One that takes the emoji for one cell shows a blank in the
            // second rather than what it held.
            EXPECT_EQ(terminal.cell(7, 3).glyph, "😀");
            EXPECT_EQ(terminal.cell(7, 4).glyph, " ");
        }
        // A change of one cell after an emoji writes that cell alone.
        out.bytes.clear();
        screen.setCursor(7, 6);
        screen.writeCell('A', 0x1F, 1);
        renderer.update(screen, out);
        terminal.feed(out.bytes);
        expectShows(terminal, screen, counting.widths);
        EXPECT_LT(out.bytes.size(), 24u) << out.bytes;
    }
}

TEST(RendererClusters, TheCursorIsPlacedAbsolutelyAfterAClusterTerminalsCountApart) {
    TerminalRenderer renderer(options(false));
    ScreenBuffer screen;
    screen.setCursor(5, 0);
    screen.writeCell('x', 0x07, 1);
    StringSink out;
    renderer.update(screen, out);
    const std::vector<Written> line = {{2, "👩\u200d🔬"}, {1, "a"}};
    writeLine(screen, 5, 10, line, 0x07);
    out.bytes.clear();
    renderer.update(screen, out);
    // After the sequence, "a" is reached by CR and a move right, never by
    // counting on where the terminal's cursor went.
    const size_t sequence = out.bytes.find("👩\u200d🔬");
    ASSERT_NE(sequence, std::string::npos) << out.bytes;
    EXPECT_EQ(out.bytes.substr(sequence + std::string("👩\u200d🔬").size(), 7), "\r\x1b[12Ca")
        << out.bytes;
    // Greek and Cyrillic letters are counted on like ASCII.
    ScreenBuffer greek = screen;
    writeLine(greek, 6, 0, {{1, "λ"}, {1, "ж"}, {1, "z"}}, 0x07);
    out.bytes.clear();
    renderer.update(greek, out);
    EXPECT_NE(out.bytes.find("λжz"), std::string::npos) << out.bytes;
}

TEST(RendererClusters, RandomUpdatesWithScrollsAndShiftsKeepEveryTerminalRight) {
    for (const Counting& counting : countings()) {
        for (const bool shifts : {false, true}) {
            SCOPED_TRACE(std::string(counting.name) + (shifts ? ", shifts" : ""));
            TerminalRenderer renderer(options(shifts));
            VtModel terminal(SCREEN_ROWS, SCREEN_COLUMNS, true, VtModel::RegionCursor::home,
                             counting.widths);
            ScreenBuffer screen;
            std::mt19937 random(11);
            const auto pick = [&random](int low, int high) {
                return std::uniform_int_distribution<int>(low, high)(random);
            };
            for (int round = 0; round < 300; ++round) {
                StringSink out;
                renderer.update(screen, out);
                terminal.feed(out.bytes);
                expectShows(terminal, screen, counting.widths);
                if (::testing::Test::HasFatalFailure()) return;
                const uint8_t attribute = static_cast<uint8_t>(pick(0, 0x7F));
                const auto row = static_cast<uint8_t>(pick(1, 23));
                switch (pick(0, 4)) {
                    case 0: {  // a sample line anywhere
                        const auto& line = sampleLines()[static_cast<size_t>(
                            pick(0, static_cast<int>(sampleLines().size()) - 1))];
                        writeLine(screen, row, static_cast<uint8_t>(pick(0, 78)), line, attribute);
                        break;
                    }
                    case 1:
                        screen.scrollUp(static_cast<uint8_t>(pick(1, 3)), 1, 0, 23, 79, attribute);
                        break;
                    case 2:
                        screen.scrollDown(static_cast<uint8_t>(pick(1, 3)), 1, 0, 23, 79,
                                          attribute);
                        break;
                    case 3: {  // the row's text moved sideways: drawn again from a column
                        const auto& line = sampleLines()[row % sampleLines().size()];
                        screen.setCursor(row, 0);
                        screen.writeCell(' ', 0x1F, 80);
                        writeLine(screen, row, static_cast<uint8_t>(pick(0, 20)), line, 0x1F);
                        break;
                    }
                    default:  // a bar of cells over whatever was there
                        screen.setCursor(row, static_cast<uint8_t>(pick(0, 79)));
                        screen.writeCell(static_cast<uint8_t>(pick(0x20, 0x7E)), attribute,
                                         static_cast<uint16_t>(pick(1, 5)));
                }
                screen.setCursor(static_cast<uint8_t>(pick(0, 24)),
                                 static_cast<uint8_t>(pick(0, 79)));
            }
        }
    }
}

TEST(RendererClusters, WithoutUtf8ClustersShowTheirStandInsOneCellEach) {
    RendererOptions ascii = options(false);
    ascii.utf8 = false;
    TerminalRenderer renderer(ascii);
    ScreenBuffer screen;
    writeLine(screen, 3, 0, {{2, "中"}, {1, "é"}, {1, "e\u0301"}, {1, "ж"}, {2, "😀"}, {1, "!"}},
              0x07);
    StringSink out;
    renderer.update(screen, out);
    VtModel terminal(SCREEN_ROWS, SCREEN_COLUMNS, true);
    terminal.feed(out.bytes);
    std::string row;
    for (int column = 0; column < 8; ++column) row += terminal.cell(3, column).glyph;
    EXPECT_EQ(row, "? ee?? !");
    for (const char c : out.bytes) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

}  // namespace
}  // namespace selfdoc
