// A Markdown document as md4c parses it, kept as a tree so that the layout
// can measure what it draws (a table's columns, the sections) before it
// draws it. Inline text is held as cells: one character of the screen each,
// with its colour and the place in the source it comes from.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>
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
}  // namespace colour

struct Cell {
    std::string character;  // one character, UTF-8
    uint8_t colour = colour::TEXT;
    SourcePlace place;       // line 0 for a cell the layout adds
    bool lineBreak = false;  // a hard line break, no character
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
    html,  // left out; kept so that siblings stay in order
};

enum class Alignment { left, centre, right };

struct Link {
    int number = 0;
    std::string address;
    SourcePlace place;
};

struct Block {
    BlockKind kind = BlockKind::paragraph;
    SourcePlace place;             // of the block's first text, or near it
    Cells text;                    // a paragraph's, heading's or cell's inline content
    std::vector<Cells> codeLines;  // a code block's lines, tabs expanded
    std::vector<SourcePlace> codeLinePlaces;
    std::vector<std::unique_ptr<Block>> children;
    int level = 0;                          // a heading's level
    unsigned start = 1;                     // an ordered list's first number
    bool tight = false;                     // a list's items without blank lines between them
    bool headerRow = false;                 // a table row of the header
    Alignment alignment = Alignment::left;  // a table cell's
    std::vector<Link> links;                // the links of a paragraph, heading or cell, in order
};

}  // namespace selfdoc::markdown
