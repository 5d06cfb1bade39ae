#include "markdown/text_wrap.h"

#include <algorithm>

namespace selfdoc::markdown {
namespace {

bool isSpace(const Cell& cell) { return cell.isSpace(); }

struct Word {
    Cells cells;
    const Cell* spaceBefore = nullptr;  // the space that separated it from the word before
    bool breakBefore = false;           // a hard line break comes before it
};

std::vector<Word> words(const Cells& text) {
    std::vector<Word> found;
    Word word;
    const Cell* space = nullptr;
    bool pendingBreak = false;
    auto close = [&] {
        if (word.cells.empty()) return;
        found.push_back(std::move(word));
        word = Word{};
    };
    for (const Cell& cell : text) {
        if (cell.lineBreak()) {
            close();
            pendingBreak = true;
            space = nullptr;
        } else if (isSpace(cell)) {
            close();
            if (!space) space = &cell;
        } else {
            if (word.cells.empty()) {
                word.spaceBefore = space;
                word.breakBefore = pendingBreak;
                space = nullptr;
                pendingBreak = false;
            }
            word.cells.push_back(cell);
        }
    }
    close();
    return found;
}

}  // namespace

std::vector<Cells> wrapCells(const Cells& text, int width) {
    const size_t limit = static_cast<size_t>(std::max(width, 1));
    std::vector<Cells> lines(1);
    for (const Word& word : words(text)) {
        Cells& line = lines.back();
        if (word.breakBefore && !(lines.size() == 1 && line.empty())) {
            lines.emplace_back();
        } else if (!line.empty() && line.size() + 1 + word.cells.size() <= limit) {
            line.push_back(word.spaceBefore ? *word.spaceBefore
                                            : Cell::of(" ", word.cells[0].colour));
        } else if (!line.empty()) {
            lines.emplace_back();
        }
        for (const Cell& cell : word.cells) {
            if (lines.back().size() >= limit) lines.emplace_back();
            lines.back().push_back(cell);
        }
    }
    return lines;
}

int longestWord(const Cells& text) {
    size_t longest = 0;
    for (const Word& word : words(text)) longest = std::max(longest, word.cells.size());
    return static_cast<int>(longest);
}

int lineWidth(const Cells& text) {
    int width = 0;
    for (const Word& word : words(text))
        width += static_cast<int>(word.cells.size()) + (width > 0 ? 1 : 0);
    return width;
}

}  // namespace selfdoc::markdown
