// F (find) and C (continue): case-blind search of the raw line bytes.
#include "viewer/commands.h"
#include "viewer/prompt.h"
#include "viewer/search_lines.h"

namespace selfdoc {
namespace {

constexpr uint8_t PATTERN_COLUMN = 15;

uint8_t upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 0x20) : c; }

bool matchPattern(const Viewer& viewer, uint16_t position, uint16_t& found) {
    const DocumentImage& image = viewer.image;
    const uint8_t* pattern = viewer.patternField.slots;
    const uint16_t length = viewer.patternLength;
    for (;; ++position) {
        const uint8_t byte = image.byteAt(position);
        if (byte == CR) return false;
        if (upper(byte) != pattern[0]) continue;
        if (length <= 1) {
            found = position;
            return true;
        }
        uint16_t k = 1;
        for (; k < length; ++k) {
            const uint8_t next = image.byteAt(static_cast<uint16_t>(position + k));
            if (next == CR) return false;
            if (upper(next) != pattern[k]) break;
        }
        if (k == length) {
            found = position;
            return true;
        }
    }
}

LoopPoint findFrom(Viewer& viewer, int16_t firstLine, int16_t skip, int16_t wrapLast) {
    const SearchResult result = searchLines(viewer, firstLine, skip, wrapLast, Probe{matchPattern});
    if (result.found) {
        viewer.view.topLine = result.line;
        viewer.view.columnOffset = 0;
    }
    return LoopPoint::redrawAll;
}

}  // namespace

LoopPoint cmdFind(Viewer& viewer) {
    Console& console = viewer.console;
    InputField& field = viewer.patternField;
    writeStatusPrompt(console, "Enter string:");
    console.setCursor(STATUS_ROW, PATTERN_COLUMN);
    const uint8_t answer = editField(console, viewer.editor, field);
    if (answer == INPUT_ENDED) return LoopPoint::inputEnded;
    if (answer == KEY_ESC || field.slots[0] == 0) return LoopPoint::redrawAll;
    uint8_t length = 0;
    while (length < field.capacity && field.slots[length] != 0) ++length;
    if (length == field.capacity) return LoopPoint::redrawAll;  // a full field is not searched
    viewer.patternLength = length;
    for (uint8_t i = 0; i < length; ++i) field.slots[i] = upper(field.slots[i]);
    const ViewState& view = viewer.view;
    return findFrom(viewer, view.topLine, static_cast<int16_t>(view.columnOffset + 1), view.topLine);
}

LoopPoint cmdContinue(Viewer& viewer) {
    const int16_t next = static_cast<int16_t>(viewer.view.topLine + 1);
    return findFrom(viewer, next, 0, next);
}

}  // namespace selfdoc
