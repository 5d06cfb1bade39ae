// Wraps inline text into lines of a given width, word by word: spaces
// between words become one, a hard line break ends its line, and a word
// wider than the width is broken where the width ends.
#pragma once

#include <vector>

#include "markdown/markdown_tree.h"

namespace selfdoc::markdown {

std::vector<Cells> wrapCells(const Cells& text, int width);

// The widest word of `text`, and the width of all of it on one line.
int longestWord(const Cells& text);
int lineWidth(const Cells& text);

}  // namespace selfdoc::markdown
