// Text forms of a screen in memory, as `selfdoc replay` prints them.
#pragma once

#include <string>

#include "console/screen_buffer.h"

namespace selfdoc {

enum class DumpForm { text, attr, ansi, cells };

// A line for each of the screen's rows (25 of 80 columns unless it was
// resized). text: the lines of what the cells show in UTF-8: code page 437 bytes as
// their glyphs (NUL as a blank), grapheme clusters as they are, a wide
// cluster once for its two cells (its second cell adds nothing), so that
// a line keeps its columns on a terminal; attr: two upper-case hex digits
// a cell, the cells' attributes (a wide cluster's second
// cell has its first's); ansi: the text with its colours, for a terminal;
// cells: the code page 437 screen of the DOS program with nothing lost,
// 25 lines of 80 cells of 4 upper-case hex digits each, the character and
// then the attribute. Each line ends in LF.
std::string dumpScreen(const ScreenBuffer& screen, DumpForm form);
// "cursor ROW COL" and LF.
std::string dumpCursor(const ScreenBuffer& screen);

}  // namespace selfdoc
