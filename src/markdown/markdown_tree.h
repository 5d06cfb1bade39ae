// A Markdown document as md4c parses it, kept as a tree so that the layout
// can measure what it draws (a table's columns, the sections) before it
// draws it. Inline text is held as cells: one character of the screen each,
// with its colour and the place in the source it comes from, as a byte
// offset (made a line and column only where a place is written out).
#pragma once

#include <stdint.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/source_map.h"

namespace selfdoc::markdown {

// The colours of the converted document (background, foreground).
namespace colour {
constexpr uint8_t TEXT = 0x17;         // light grey on blue, the opening colour
constexpr uint8_t TITLE_FRAME = 0x1E;  // yellow on blue
constexpr uint8_t TITLE = 0x1F;        // bright white on blue
constexpr uint8_t HEADING = 0x1F;
constexpr uint8_t SECTION_KEY = 0x30;  // black on cyan, as the shipped manual's keys
constexpr uint8_t SECTION_BAR = 0x1E;
constexpr uint8_t STRONG = 0x1F;
constexpr uint8_t EMPHASIS = 0x1B;  // light cyan on blue
constexpr uint8_t CODE = 0x1A;      // light green on blue
constexpr uint8_t LINK = 0x1E;
constexpr uint8_t LINK_NUMBER = 0x13;  // cyan on blue
constexpr uint8_t MARGIN = 0x13;       // quote margins, rules, table borders
constexpr uint8_t STRUCK = 0x18;       // dark grey on blue: ~~struck~~ text
constexpr uint8_t ALERT = 0x1E;        // an alert's box and label
}  // namespace colour

// Where a cell's character is in the Markdown source: 1 + its byte offset;
// 0 where it is in no place of the source (a cell the layout adds).
using SourceOffset = uint32_t;
constexpr SourceOffset NO_OFFSET = 0;

// One character of the screen, held in the cell itself (no heap): its
// UTF-8 bytes, or the one byte of a sequence that is not UTF-8, which
// stays for `check` to report.
struct Cell {
    char bytes[4] = {};
    uint8_t size = 0;  // 0: a hard line break, no character
    uint8_t colour = colour::TEXT;
    SourceOffset source = NO_OFFSET;

    static Cell of(std::string_view character, uint8_t colour, SourceOffset source = NO_OFFSET) {
        Cell cell;
        cell.size = static_cast<uint8_t>(character.size() < 4 ? character.size() : 4);
        for (uint8_t i = 0; i < cell.size; ++i) cell.bytes[i] = character[i];
        cell.colour = colour;
        cell.source = source;
        return cell;
    }
    static Cell lineBreakAt(SourceOffset source) {
        Cell cell;
        cell.source = source;
        return cell;
    }
    std::string_view character() const { return {bytes, size}; }
    bool lineBreak() const { return size == 0; }
    bool isSpace() const { return size == 1 && bytes[0] == ' '; }
    // One byte of a sequence that is not UTF-8.
    bool invalid() const { return size == 1 && (static_cast<uint8_t>(bytes[0]) & 0x80) != 0; }
};

using Cells = std::vector<Cell>;

enum class BlockKind {
    document,
    quote,
    bulletList,
    orderedList,
    item,
    rule,
    heading,
    code,
    paragraph,  // also the text of a tight list item, which md4c gives unwrapped
    table,
    tableRow,
    tableCell,
    html,   // left out; kept so that siblings stay in order
    alert,  // GitHub's "> [!NOTE]": a quote drawn as a box with its label
};

// A list item's task box ("- [ ]", "- [x]").
enum class Task { none, open, done };

enum class Alignment { left, centre, right };

struct Link {
    int number = 0;
    Cells address;  // as shown: through the same character pass as the text
    SourceOffset place = NO_OFFSET;
};

struct Block {
    BlockKind kind = BlockKind::paragraph;
    SourceOffset place = 1;        // of the block's first text, or near it
    Cells text;                    // a paragraph's, heading's or cell's inline content
    std::vector<Cells> codeLines;  // a code block's lines, tabs expanded
    std::vector<SourceOffset> codeLinePlaces;
    std::vector<std::unique_ptr<Block>> children;
    int level = 0;                          // a heading's level
    unsigned start = 1;                     // an ordered list's first number
    bool tight = false;                     // a list's items without blank lines between them
    bool headerRow = false;                 // a table row of the header
    Alignment alignment = Alignment::left;  // a table cell's
    std::vector<Link> links;                // the links of a paragraph, heading or cell, in order
    Task task = Task::none;                 // an item's
    std::string label;                      // an alert's ("Note", "Warning", ...)
    bool frontMatterTitle = false;          // a heading made of the front matter's title:
};

}  // namespace selfdoc::markdown
