// Text forms of a screen in memory, as `selfdoc replay` prints them.
#pragma once

#include <string>

#include "console/screen_buffer.h"

namespace selfdoc {

enum class DumpForm { text, attr, ansi, cells };

// text: 25 lines of the cells' code page 437 glyphs in UTF-8 (NUL as a
// blank); attr: 25 lines of 160 upper-case hex digits, the attributes;
// ansi: the glyphs with their colours, for a terminal; cells: the screen
// with nothing lost, 25 lines of 80 cells of 4 upper-case hex digits each,
// the character and then the attribute. Each line ends in LF.
std::string dumpScreen(const ScreenBuffer& screen, DumpForm form);
// "cursor ROW COL" and LF.
std::string dumpCursor(const ScreenBuffer& screen);

}  // namespace selfdoc
