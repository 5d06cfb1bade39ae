// Wraps inline text into lines of a given width, word by word: spaces
// between words become one, a hard line break ends its line, and a word
// wider than the width is broken where the width ends.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "markdown/markdown_tree.h"

namespace selfdoc::markdown {

std::vector<Cells> wrapCells(const Cells& text, int width);

// The same wrapping a cell at a time: each row goes to `row` as soon as it
// is complete, so that a paragraph of any length holds one row and one
// word (at most a row of it) at a time.
class WrapStream {
public:
    WrapStream(int width, std::function<void(Cells&&)> row);
    void add(const Cell& cell);
    // Ends the text: its last row goes out (an empty text makes one empty row).
    void finish();

private:
    void place();
    void push(const Cell& cell);
    void newRow();

    size_t limit_;
    std::function<void(Cells&&)> row_;
    Cells line_;
    bool firstRow_ = true;
    Cells word_;
    bool placed_ = false;              // the word's first cells are on the row already
    std::optional<Cell> spaceBefore_;  // the space between the word and the one before
    bool breakBefore_ = false;         // a hard line break comes before the word
    std::optional<Cell> space_;        // the first space since the last word
    bool pendingBreak_ = false;
};

// The widest word of `text`, and the width of all of it on one line.
int longestWord(const Cells& text);
int lineWidth(const Cells& text);

}  // namespace selfdoc::markdown
