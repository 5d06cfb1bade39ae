#include "host/plain_text.h"

#include "text/utf8_glyphs.h"

namespace selfdoc {

void appendPlainText(const DocumentImage& image, ByteSink& out) {
    for (int16_t line = 0; line <= image.lastLine(); ++line) {
        // What the viewer shows of the line, without its limit of 80 cells.
        uint16_t position = image.lineStart(line);
        uint8_t attribute = 0;
        for (;;) {
            const uint8_t byte = image.nextShown(position, attribute);
            if (byte == CR || byte == LF) break;
            const Utf8Glyph& glyph = utf8Glyph(byte);
            out.append(glyph.bytes, glyph.length);
        }
        out.append('\n');
    }
}

}  // namespace selfdoc
