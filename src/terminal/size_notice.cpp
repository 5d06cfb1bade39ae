/*
 * Composes the notice as one sentence in a fixed buffer, then copies it out word by word, filling
 * each line before starting the next. Spaces that must not break are held as a marker byte until
 * the copy, so a figure pair with its sign counts as one word. Widths are counted in characters,
 * because the UTF-8 signs take several bytes but one column each.
 */
#include "terminal/size_notice.h"

#include <stddef.h>

namespace selfdoc {
namespace {

// Stands for a space no line may break at while the sentence is composed.
constexpr char KEEP_TOGETHER = '\x01';

bool continuationByte(char byte) { return (static_cast<uint8_t>(byte) & 0xC0) == 0x80; }

// The columns `length` bytes of UTF-8 take: one a character.
int columnsOf(const char* text, size_t length) {
    int columns = 0;
    for (size_t i = 0; i < length; ++i) columns += continuationByte(text[i]) ? 0 : 1;
    return columns;
}

void appendFigures(uint32_t columns, uint32_t rows, const char* times, ByteSink& out) {
    out.appendNumber(columns);
    out.append(KEEP_TOGETHER);
    out.append(times);
    out.append(KEEP_TOGETHER);
    out.appendNumber(rows);
}

}  // namespace

void appendSizeNotice(const SizeNotice& notice, int width, ByteSink& out) {
    // Four ten-digit figures with the UTF-8 signs make 142 bytes, so the sentence fits.
    FixedBytes<200> sentence;
    const char* times = notice.utf8 ? "\xc3\x97" : "x";
    sentence.append("This document needs a terminal of at least ");
    appendFigures(notice.neededColumns, notice.neededRows, times, sentence);
    sentence.append("; this one is ");
    appendFigures(notice.columns, notice.rows, times, sentence);
    sentence.append(KEEP_TOGETHER);
    sentence.append(notice.utf8 ? "\xe2\x80\x94" : "-");
    sentence.append(" resize it, or press Esc to quit.");

    const char* const text = sentence.data();
    const size_t length = sentence.size();
    int lineColumns = 0;
    for (size_t start = 0; start < length;) {
        size_t end = start;
        while (end < length && text[end] != ' ') ++end;
        const int wordColumns = columnsOf(text + start, end - start);
        // The extra 1 is the space before the word. At width 20, "This document needs" takes 19
        // columns and "a" would make 21, so "a" starts the next line. An empty line takes its word
        // whatever the length, so a long word cannot stall the loop.
        if (lineColumns > 0 && lineColumns + 1 + wordColumns > width) {
            out.append("\r\n");
            lineColumns = 0;
        } else if (lineColumns > 0) {
            out.append(' ');
            ++lineColumns;
        }
        for (size_t i = start; i < end; ++i) out.append(text[i] == KEEP_TOGETHER ? ' ' : text[i]);
        lineColumns += wordColumns;
        start = end < length ? end + 1 : end;
    }
}

}  // namespace selfdoc
