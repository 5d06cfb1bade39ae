#include "console/screen_dump.h"

#include "console/sgr.h"
#include "text/cp437.h"
#include "text/string_sink.h"

namespace selfdoc {

std::string dumpScreen(const ScreenBuffer& screen, DumpForm form) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (uint8_t row = 0; row < SCREEN_ROWS; ++row) {
        int current = -1;
        for (uint8_t column = 0; column < SCREEN_COLUMNS; ++column) {
            const Cell& cell = screen.cell(row, column);
            if (form == DumpForm::attr) {
                out += HEX[cell.attribute >> 4];
                out += HEX[cell.attribute & 0x0F];
                continue;
            }
            if (form == DumpForm::ansi && cell.attribute != current) {
                StringSink sgr;
                appendSgr(cell.attribute, sgr);
                out += sgr.bytes;
                current = cell.attribute;
            }
            appendUtf8(out, cp437ToUnicode(cell.character));
        }
        if (form == DumpForm::ansi) out += "\x1b[0m";
        out += '\n';
    }
    return out;
}

std::string dumpCursor(const ScreenBuffer& screen) {
    const CursorPosition cursor = screen.getCursor();
    return "cursor " + std::to_string(cursor.row) + " " + std::to_string(cursor.column) + "\n";
}

}  // namespace selfdoc
