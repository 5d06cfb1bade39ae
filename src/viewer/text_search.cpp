// F (find) and C (continue): case-blind search of the raw line bytes.
#include "viewer/commands.h"
#include "viewer/prompt.h"
#include "viewer/search_lines.h"

namespace selfdoc {
namespace {

constexpr uint8_t PATTERN_COLUMN = 15;

uint8_t upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 0x20) : c; }

// Answers the position of the first match on the line from `position` on,
// or NOT_FOUND.
uint16_t matchPattern(const Viewer& viewer, uint8_t /*label: none*/, uint16_t position) {
    const DocumentImage& image = viewer.image;
    const uint8_t* pattern = viewer.patternField.slots;
    const uint16_t length = viewer.patternLength;
    for (;; ++position) {
        const uint8_t byte = image.byteAt(position);
        if (byte == CR) return NOT_FOUND;
        if (upper(byte) != pattern[0]) continue;
        if (length <= 1) return position;
        uint16_t k = 1;
        for (; k < length; ++k) {
            const uint8_t next = image.byteAt(static_cast<uint16_t>(position + k));
            if (next == CR) return NOT_FOUND;
            if (upper(next) != pattern[k]) break;
        }
        if (k == length) return position;
    }
}

LoopPoint findFrom(Viewer& viewer, int16_t firstLine, int16_t skip) {
    const SearchResult result = searchLines(viewer, firstLine, skip, Probe{matchPattern});
    if (result.found) {
        viewer.view.topLine = result.line;
        viewer.view.columnOffset = 0;
    }
    return LoopPoint::redrawAll;
}

// Takes the field's text as the pattern, in upper case, and searches from
// the byte after the first one the top row shows; a full field is not
// searched.
LoopPoint findEnteredText(Viewer& viewer) {
    InputField& field = viewer.patternField;
    uint8_t length = 0;
    while (length < field.capacity && field.slots[length] != 0) ++length;
    if (length == field.capacity) return LoopPoint::redrawAll;
    viewer.patternLength = length;
    for (uint8_t i = 0; i < length; ++i) field.slots[i] = upper(field.slots[i]);
    const ViewState& view = viewer.view;
    return findFrom(viewer, view.topLine, static_cast<int16_t>(view.columnOffset + 1));
}

}  // namespace

LoopPoint cmdFind(Viewer& viewer) {
    return askOnStatusLine(viewer, "Enter string:", PATTERN_COLUMN, viewer.patternField,
                           findEnteredText);
}

LoopPoint cmdContinue(Viewer& viewer) {
    const int16_t next = static_cast<int16_t>(viewer.view.topLine + 1);
    return findFrom(viewer, next, 0);
}

}  // namespace selfdoc
