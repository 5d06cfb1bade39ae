#include "host/plain_text.h"

#include "text/cp437.h"

namespace selfdoc {

// What the viewer shows of a line, without its limit of 80 cells.
std::string shownLine(const DocumentImage& image, int16_t line) {
    std::string shown;
    uint16_t position = image.lineStart(line);
    uint8_t attribute = 0;
    for (;;) {
        const uint8_t byte = image.nextShown(position, attribute);
        if (byte == CR || byte == LF) return shown;
        shown += static_cast<char>(byte);
    }
}

std::string plainText(const DocumentImage& image) {
    std::string out;
    for (int16_t line = 0; line <= image.lastLine(); ++line) {
        for (const char byte : shownLine(image, line)) out += cp437GlyphUtf8(static_cast<uint8_t>(byte));
        out += '\n';
    }
    return out;
}

}  // namespace selfdoc
