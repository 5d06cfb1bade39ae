/*
 * Turns a table block into rows of cells ready to print. drawTable measures each column over all
 * rows, has fitColumns choose the widths, then wraps each cell to its column and pads it, so that
 * the text rows and the borders come out equally long. The widths cover text only; the border and
 * the spaces beside the text are added while drawing and must agree with the room set aside for
 * them.
 */
#include "markdown/table_layout.h"

#include <algorithm>
#include <numeric>
#include <string_view>

#include "markdown/text_wrap.h"

namespace selfdoc::markdown {
namespace {

Cell cellOf(std::string_view character, uint8_t colour) { return Cell::of(character, colour); }

// A border row: `left`, then for each column its width of `fill` with
// `join` between, then `right`.
Cells border(const std::vector<int>& widths, std::string_view left, std::string_view join,
             std::string_view right) {
    Cells row{cellOf(left, colour::MARGIN)};
    for (size_t c = 0; c < widths.size(); ++c) {
        if (c > 0) row.push_back(cellOf(join, colour::MARGIN));
        // The two extra cells stand over the spaces that drawTable puts either side of the text.
        for (int i = 0; i < widths[c] + 2; ++i) row.push_back(cellOf("─", colour::MARGIN));
    }
    row.push_back(cellOf(right, colour::MARGIN));
    return row;
}

// Pads `text` to `width`; longer text is left uncut. An odd space when centring goes to the right:
// 3 cells in 6 get 1 before and 2 after.
Cells aligned(const Cells& text, int width, Alignment alignment) {
    const int space = std::max(width - static_cast<int>(text.size()), 0);
    const int before = alignment == Alignment::right    ? space
                       : alignment == Alignment::centre ? space / 2
                                                        : 0;
    Cells row(static_cast<size_t>(before), cellOf(" ", colour::TEXT));
    row.insert(row.end(), text.begin(), text.end());
    row.insert(row.end(), static_cast<size_t>(space - before), cellOf(" ", colour::TEXT));
    return row;
}

}  // namespace

std::vector<int> fitColumns(const std::vector<int>& natural, const std::vector<int>& longestWords,
                            int room) {
    const size_t n = natural.size();
    std::vector<int> widths(n, 1);
    if (n == 0) return widths;
    int wanted = 0;
    int least = 0;
    std::vector<int> minimum(n);
    for (size_t c = 0; c < n; ++c) {
        // Capped at the natural width so that no column's further want is negative, and at least 1
        // so that an empty column still gets a cell.
        minimum[c] = std::max(std::min(longestWords[c], natural[c]), 1);
        wanted += std::max(natural[c], 1);
        least += minimum[c];
    }
    if (wanted <= room) {
        for (size_t c = 0; c < n; ++c) widths[c] = std::max(natural[c], 1);
        return widths;
    }
    if (least > room) {
        // Not even the longest words fit: the narrow columns keep their
        // width and the wide ones share what is left, words broken.
        std::vector<size_t> order(n);
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return minimum[a] < minimum[b]; });
        // At least one cell a column, even when `room` is negative, so no share below falls to 0.
        int left = std::max(room, static_cast<int>(n));
        // Narrowest first, so what a column leaves unused raises the share of the wider ones.
        // Minimums 3, 10 and 12 in a room of 15: the first takes 3 of its share of 5, and the
        // others get 6 each.
        for (size_t k = 0; k < n; ++k) {
            const int share = left / static_cast<int>(n - k);
            widths[order[k]] = std::max(std::min(minimum[order[k]], share), 1);
            left -= widths[order[k]];
        }
        return widths;
    }
    // Every column gets its longest word, and the room left goes to the
    // columns in proportion to how much more they want.
    const int extra = room - least;
    // Above zero here, since `wanted` exceeds `room` and `least` does not, so the division below
    // is sound.
    const int more = wanted - least;
    int given = 0;
    for (size_t c = 0; c < n; ++c) {
        const int want = std::max(natural[c], 1) - minimum[c];
        // Natural widths 10 and 30 with longest words 4 and 6 in a room of 20: 10 cells are left
        // for wants of 6 and 24, so the shares are 2 and 8 and the widths 6 and 14.
        const int share = static_cast<int>(static_cast<long>(extra) * want / more);
        widths[c] = minimum[c] + share;
        given += share;
    }
    // What rounding left over goes to the columns that still want more.
    for (size_t c = 0; c < n && given < extra; ++c)
        if (widths[c] < natural[c]) ++widths[c], ++given;
    return widths;
}

std::vector<Cells> drawTable(const Block& table, int width) {
    size_t columns = 0;
    // Rows may differ in length; the longest sets the column count, and shorter rows are filled
    // with blank cells.
    for (const auto& row : table.children) columns = std::max(columns, row->children.size());
    if (columns == 0) return {};
    std::vector<int> natural(columns, 1);
    std::vector<int> longestWords(columns, 1);
    std::vector<Alignment> alignments(columns, Alignment::left);
    for (const auto& row : table.children)
        for (size_t c = 0; c < row->children.size(); ++c) {
            natural[c] = std::max(natural[c], lineWidth(row->children[c]->text));
            longestWords[c] = std::max(longestWords[c], longestWord(row->children[c]->text));
            if (row->headerRow) alignments[c] = row->children[c]->alignment;
        }
    // Each column takes its width, a space either side and a border.
    const int room = width - static_cast<int>(3 * columns + 1);
    // Two columns in a width of 40 leave 33 cells, as the frame takes 7.
    const std::vector<int> widths = fitColumns(natural, longestWords, room);

    std::vector<Cells> rows{border(widths, "┌", "┬", "┐")};
    for (size_t r = 0; r < table.children.size(); ++r) {
        const Block& row = *table.children[r];
        std::vector<std::vector<Cells>> wrapped(columns);
        // A row whose cells are all empty still draws one line.
        size_t height = 1;
        for (size_t c = 0; c < columns; ++c) {
            if (c < row.children.size()) {
                // A copy, as the header's recolouring must not change the table itself.
                Cells text = row.children[c]->text;
                if (row.headerRow)
                    for (Cell& cell : text)
                        if (cell.colour == colour::TEXT) cell.colour = colour::STRONG;
                wrapped[c] = wrapCells(text, widths[c]);
            }
            height = std::max(height, wrapped[c].size());
        }
        for (size_t k = 0; k < height; ++k) {
            Cells line{cellOf("│", colour::MARGIN)};
            for (size_t c = 0; c < columns; ++c) {
                line.push_back(cellOf(" ", colour::TEXT));
                // A cell with fewer lines than the tallest in its row is blank below its text.
                const Cells text = k < wrapped[c].size() ? wrapped[c][k] : Cells{};
                const Cells cell = aligned(text, widths[c], alignments[c]);
                line.insert(line.end(), cell.begin(), cell.end());
                line.push_back(cellOf(" ", colour::TEXT));
                line.push_back(cellOf("│", colour::MARGIN));
            }
            rows.push_back(std::move(line));
        }
        // The rule goes between the last header row and the first body row, so a table with only a
        // header has none.
        if (row.headerRow && r + 1 < table.children.size() && !table.children[r + 1]->headerRow)
            rows.push_back(border(widths, "├", "┼", "┤"));
    }
    rows.push_back(border(widths, "└", "┴", "┘"));
    return rows;
}

}  // namespace selfdoc::markdown
