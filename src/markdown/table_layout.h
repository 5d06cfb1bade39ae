// Draws a Markdown table in box drawing: the columns fitted into the width
// (a cell wider than its column wrapped), each column aligned as its
// delimiter row says, the header row in bright white.
#pragma once

#include <vector>

#include "markdown/markdown_tree.h"

namespace selfdoc::markdown {

// The rows of the drawn table; they take at most `width` cells unless the
// table has more columns than fit at all.
std::vector<Cells> drawTable(const Block& table, int width);

// The widths of columns whose contents want `natural` cells each on one
// line, and whose longest words take `longestWords`, fitted into `room`
// cells: all as they want when they fit; else each its longest word, and
// the room left shared in proportion to what each wants more; and when not
// even the words fit, the narrow columns keep their width and the wide
// ones share the rest.
std::vector<int> fitColumns(const std::vector<int>& natural, const std::vector<int>& longestWords,
                            int room);

}  // namespace selfdoc::markdown
