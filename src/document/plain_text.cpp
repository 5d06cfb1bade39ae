#include "document/plain_text.h"

#include "text/utf8_glyphs.h"

namespace selfdoc {
namespace {

// Hands `take` each byte line `line` shows, up to the line's end.
template <typename Take>
void forEachShownByte(const DocumentImage& image, DocumentImage::Line line, Take take) {
    DocumentImage::Position position = image.lineStart(line);
    uint8_t attribute = 0;
    for (;;) {
        const uint8_t byte = image.nextShown(position, attribute);
        if (byte == CR || byte == LF) return;
        take(byte);
    }
}

}  // namespace

void appendShownLine(const DocumentImage& image, DocumentImage::Line line, ByteSink& out) {
    forEachShownByte(image, line, [&out](uint8_t byte) { out.append(static_cast<char>(byte)); });
}

void appendPlainText(const DocumentImage& image, ByteSink& out) {
    for (DocumentImage::Line line = 0; line <= image.lastLine(); ++line) {
        // The text is UTF-8: an ASCII byte shows its code page 437 glyph
        // (a control byte's, as on screen), any other is part of a character
        // written in UTF-8 and goes as it is.
        forEachShownByte(image, line, [&out](uint8_t byte) {
            if (byte >= 0x80) return out.append(static_cast<char>(byte));
            const Utf8Glyph& glyph = utf8Glyph(byte);
            out.append(glyph.bytes, glyph.length);
        });
        out.append('\n');
    }
}

}  // namespace selfdoc
