// The size notice: one sentence, broken between words to fit any width
// from 20 columns up.
#include "terminal/size_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/string_sink.h"

namespace selfdoc {
namespace {

// Lays the size notice out at a range of widths and checks the lines that come back. The notice's
// bytes are split at each CR LF, and the lines are then measured in columns, not bytes, as the
// UTF-8 form holds characters of several bytes. One test joins the lines again to compare the
// whole sentence and to see that no line was broken early; the other looks for figures torn apart
// by a break.
std::vector<std::string> noticeLines(const SizeNotice& notice, int width) {
    StringSink out;
    appendSizeNotice(notice, width, out);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = out.bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(out.bytes.substr(start, end - start));
    // What follows the last break. A notice that ended in a break would give an empty line here,
    // which the sentence test refuses.
    lines.push_back(out.bytes.substr(start));
    return lines;
}

// The line's first unit the notice may not break: a word, or a figure
// with its sign ("80 × 24;") and the dash after the second one.
std::string firstUnit(const std::string& line) {
    const auto sign = [](const std::string& word) {
        return word == "\u00d7" || word == "x" || word == "\u2014" || word == "-";
    };
    // Goes on word by word while the unit cannot end. In "60 × 20 — resize", "60" is held by the
    // sign after it, "×" by being a times sign, "20" by the dash; "—" ends the unit, giving "60 ×
    // 20 —".
    for (size_t start = 0;;) {
        const size_t space = line.find(' ', start);
        if (space == std::string::npos) return line;
        const std::string word = line.substr(start, space - start);
        const size_t after = line.find(' ', space + 1);
        const std::string next =
            line.substr(space + 1, after == std::string::npos ? after : after - space - 1);
        // Only a times sign ties the next word to itself; a dash belongs to the figure before it.
        const bool times = word == "\u00d7" || word == "x";
        if (!times && !sign(next)) return line.substr(0, space);
        start = space + 1;
    }
}

int columnsOf(const std::string& line) {
    int columns = 0;
    // Counts every byte but UTF-8 continuation bytes (10xxxxxx), so the two bytes of "×" make one
    // column.
    for (const char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return columns;
}

TEST(SizeNotice, ReadsAsOneSentenceBrokenBetweenWordsAtAnyWidth) {
    struct Case {
        bool utf8;
        const char* sentence;
    };
    const Case cases[] = {
        {true,
         "This document needs a terminal of at least 80 \u00d7 24; this one is 60 \u00d7 20 "
         "\u2014 resize it, or press Esc to quit."},
        {false,
         "This document needs a terminal of at least 80 x 24; this one is 60 x 20 - resize it, "
         "or press Esc to quit."},
    };
    for (const Case& c : cases) {
        const SizeNotice notice{80, 24, 60, 20, c.utf8};
        for (int width = 20; width <= 130; ++width) {
            SCOPED_TRACE("width " + std::to_string(width) + (c.utf8 ? " UTF-8" : " ASCII"));
            const std::vector<std::string> lines = noticeLines(notice, width);
            std::string joined;
            for (const std::string& line : lines) {
                EXPECT_LE(columnsOf(line), width) << line;
                ASSERT_FALSE(line.empty());
                EXPECT_NE(line.front(), ' ') << line;
                EXPECT_NE(line.back(), ' ') << line;
                // One space stands for each break, so a lost, doubled or split word shows up in
                // the comparison with the sentence.
                joined += (joined.empty() ? "" : " ") + line;
            }
            EXPECT_EQ(joined, c.sentence);
            // As few lines as the width allows: no line could take the
            // next line's first word.
            for (size_t i = 0; i + 1 < lines.size(); ++i) {
                const std::string next = firstUnit(lines[i + 1]);
                // The 1 is the space that would join them. At width 20, "This document needs" has
                // 19 columns and "a" would make it 21, so the break there is right.
                EXPECT_GT(columnsOf(lines[i]) + 1 + columnsOf(next), width) << lines[i];
            }
        }
    }
}

TEST(SizeNotice, KeepsEachFigureAndItsSignsOnOneLine) {
    const SizeNotice notice{80, 25, 100, 7, true};
    for (int width = 20; width <= 100; ++width) {
        std::string all;
        // Joined with line ends, not spaces, so a figure split over two lines cannot match below.
        for (const std::string& line : noticeLines(notice, width)) all += line + "\n";
        EXPECT_NE(all.find("80 \u00d7 25"), std::string::npos) << width << "\n" << all;
        EXPECT_NE(all.find("100 \u00d7 7 \u2014"), std::string::npos) << width << "\n" << all;
    }
}

}  // namespace
}  // namespace selfdoc
