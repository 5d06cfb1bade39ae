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

// The widths of columns whose contents want `natural` cells each, fitted
// into `room` cells: the narrow columns keep their width, the wide ones
// share what is left.
std::vector<int> fitColumns(const std::vector<int>& natural, int room);

}  // namespace selfdoc::markdown
