// N: put a line, numbered as the status line shows it, on the top row.
#include "viewer/commands.h"
#include "viewer/prompt.h"

namespace selfdoc {
namespace {

constexpr uint8_t LINE_NUMBER_COLUMN = 19;

bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// Reads the number from the field's `capacity` slots: spaces before it,
// digits, ended by a space, a NUL or the last slot. Answers false for
// anything else.
bool readLineNumber(const InputField& field, uint8_t capacity, TextPosition& value) {
    uint8_t i = 0;
    while (i < capacity && field.slots[i] == ' ') ++i;
    if (i == capacity || !isDigit(field.slots[i])) return false;
    value = 0;
    for (; i < capacity; ++i) {
        const uint8_t c = field.slots[i];
        if (isDigit(c)) {
            value = static_cast<TextPosition>(value * 10 + (c - '0'));
            continue;
        }
        if (c == ' ' || c == 0) break;
        return false;
    }
    return true;
}

// Puts the line the field names on top; a number that does not parse or
// lies past the end line changes nothing.
LoopPoint goToEnteredLine(Viewer& viewer) {
    TextPosition value = 0;
    if (!readLineNumber(viewer.state.lineNumberField, viewer.image.rowDigits(), value))
        return LoopPoint::redrawAll;
    if (value > static_cast<TextPosition>(viewer.image.lineCount())) return LoopPoint::redrawAll;
    viewer.state.view.topLine = value == 0 ? 0 : static_cast<LineIndex>(value - 1);
    return LoopPoint::redrawAll;
}

}  // namespace

LoopPoint cmdGotoLine(Viewer& viewer) {
    // As many slots as Row= has digits: four in the DOS program, always.
    static constexpr Prompt GO_TO_LINE{"Enter line number:", LINE_NUMBER_COLUMN, FEWEST_ROW_DIGITS,
                                       &ViewerState::lineNumberField, goToEnteredLine};
    const uint8_t digits = viewer.image.rowDigits();
    if (digits == FEWEST_ROW_DIGITS) return askOnStatusLine(viewer, GO_TO_LINE);
    Prompt wider = GO_TO_LINE;
    wider.capacity = digits;
    return askOnStatusLine(viewer, wider);
}

}  // namespace selfdoc
