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

WrapStream::WrapStream(int width, std::function<void(Cells&&)> row)
    : limit_(static_cast<size_t>(std::max(width, 1))), row_(std::move(row)) {}

void WrapStream::newRow() {
    row_(std::move(line_));
    line_ = Cells{};
    firstRow_ = false;
}

void WrapStream::push(const Cell& cell) {
    if (line_.size() >= limit_) newRow();
    line_.push_back(cell);
}

// Puts the word where it goes: after a space on the row when it fits, else
// on a row of its own, broken where the width ends.
void WrapStream::place() {
    if (breakBefore_ && !(firstRow_ && line_.empty())) {
        newRow();
    } else if (!line_.empty() && line_.size() + 1 + word_.size() <= limit_) {
        line_.push_back(spaceBefore_ ? *spaceBefore_ : Cell::of(" ", word_[0].colour));
    } else if (!line_.empty()) {
        newRow();
    }
    for (const Cell& cell : word_) push(cell);
    word_.clear();
    placed_ = true;
}

void WrapStream::add(const Cell& cell) {
    const bool ends = cell.lineBreak() || cell.isSpace();
    if (ends) {
        if (!word_.empty() && !placed_) place();
        placed_ = false;
        word_.clear();
        if (cell.lineBreak()) {
            pendingBreak_ = true;
            space_.reset();
        } else if (!space_) {
            space_ = cell;
        }
        return;
    }
    if (placed_) {
        push(cell);  // the rest of a word wider than the row
        return;
    }
    if (word_.empty()) {
        spaceBefore_ = space_;
        breakBefore_ = pendingBreak_;
        space_.reset();
        pendingBreak_ = false;
    }
    word_.push_back(cell);
    // A word wider than the row fits after nothing: it is placed now.
    if (word_.size() > limit_) place();
}

void WrapStream::finish() {
    if (!word_.empty() && !placed_) place();
    word_.clear();
    placed_ = false;
    row_(std::move(line_));
    line_ = Cells{};
}

std::vector<Cells> wrapCells(const Cells& text, int width) {
    std::vector<Cells> lines;
    WrapStream wrap(width, [&lines](Cells&& row) { lines.push_back(std::move(row)); });
    for (const Cell& cell : text) wrap.add(cell);
    wrap.finish();
    return lines;
}

int longestWord(const Cells& text) {
    size_t longest = 0;
    for (const Word& word : words(text)) longest = std::max(longest, word.cells.size());
    return static_cast<int>(longest);
}

// A hard break counts as one space here.
int lineWidth(const Cells& text) {
    int width = 0;
    for (const Word& word : words(text))
        width += static_cast<int>(word.cells.size()) + (width > 0 ? 1 : 0);
    return width;
}

}  // namespace selfdoc::markdown
