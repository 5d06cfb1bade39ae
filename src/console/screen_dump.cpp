/*
 * Writes a screen out row by row, either as hex digits taken straight from the cells or as the
 * UTF-8 that cellText gives, with colour sequences put in for the ansi form.
 */
#include "console/screen_dump.h"

#include "console/sgr.h"
#include "text/string_sink.h"

namespace selfdoc {

namespace {

void appendHex(std::string& out, uint8_t byte) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    out += HEX[byte >> 4];
    out += HEX[byte & 0x0F];
}

}  // namespace

std::string dumpScreen(const ScreenBuffer& screen, DumpForm form) {
    std::string out;
    for (uint8_t row = 0; row < screen.rows(); ++row) {
        // No attribute equals -1, so in the ansi form each row's first cell sets its colours,
        // which the reset ending the row before had cleared.
        int current = -1;
        for (uint8_t column = 0; column < screen.columns(); ++column) {
            const Cell& cell = screen.cell(row, column);
            if (form == DumpForm::cells) appendHex(out, cell.character);
            if (form == DumpForm::attr || form == DumpForm::cells) {
                appendHex(out, cell.attribute);
                continue;
            }
            if (form == DumpForm::ansi && cell.attribute != current) {
                StringSink sgr;
                appendSgr(cell.attribute, sgr);
                out += sgr.bytes;
                current = cell.attribute;
            }
            const CellText text = cellText(cell);
            // Appended by length, as the bytes may lack a closing NUL; a continuation adds none.
            out.append(text.bytes, text.length);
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
