// F (find) and C (continue): case-blind search of the raw line bytes.
#include "viewer/commands.h"
#include "viewer/prompt.h"
#include "viewer/search_lines.h"

namespace selfdoc {
namespace {

constexpr uint8_t PATTERN_COLUMN = 15;

uint8_t upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 0x20) : c; }

// Answers the position of the first match on the line from `position` on,
// or NOT_FOUND. At least the pattern's first slot must match, so that an
// empty pattern finds a NUL byte.
TextPosition matchPattern(const Viewer& viewer, uint8_t /*label: none*/, TextPosition position) {
    const ProgramImage& image = viewer.image;
    const uint8_t* pattern = viewer.state.patternField.slots;
    const uint16_t length = viewer.state.patternLength;
    // No pattern byte is a CR, so no match runs past the line's end.
    for (;; ++position) {
        if (image.byteAt(position) == CR) return NOT_FOUND;
        uint16_t matched = 0;
        while (upper(image.byteAt(static_cast<TextPosition>(position + matched))) ==
                   pattern[matched] &&
               ++matched < length) {
        }
        if (matched != 0 && matched >= length) return position;
    }
}

LoopPoint findFrom(Viewer& viewer, LineIndex firstLine, LineIndex skip) {
    if (searchLines(viewer, firstLine, skip, Probe{matchPattern}))
        viewer.state.view.columnOffset = 0;
    return LoopPoint::redrawAll;
}

// Takes the field's text as the pattern, in upper case, and searches from
// the byte after the first one the top row shows; a full field is not
// searched.
LoopPoint findEnteredText(Viewer& viewer) {
    InputField& field = viewer.state.patternField;
    uint8_t length = 0;
    while (length < PATTERN_CAPACITY && field.slots[length] != 0) ++length;
    if (length == PATTERN_CAPACITY) return LoopPoint::redrawAll;
    viewer.state.patternLength = length;
    for (uint8_t i = 0; i < length; ++i) field.slots[i] = upper(field.slots[i]);
    const ViewState& view = viewer.state.view;
    return findFrom(viewer, view.topLine, static_cast<LineIndex>(view.columnOffset + 1));
}

}  // namespace

LoopPoint cmdFind(Viewer& viewer) {
    static constexpr Prompt FIND{"Enter string:", PATTERN_COLUMN, PATTERN_CAPACITY,
                                 &ViewerState::patternField, findEnteredText};
    return askOnStatusLine(viewer, FIND);
}

LoopPoint cmdContinue(Viewer& viewer) {
    const LineIndex next = static_cast<LineIndex>(viewer.state.view.topLine + 1);
    return findFrom(viewer, next, 0);
}

}  // namespace selfdoc
