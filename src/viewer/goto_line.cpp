// N: put a line, numbered as the status line shows it, on the top row.
#include "viewer/commands.h"
#include "viewer/prompt.h"

namespace selfdoc {
namespace {

constexpr uint8_t LINE_NUMBER_COLUMN = 19;

bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// Reads the number from the field's slots: spaces before it, up to four
// digits, ended by a space, a NUL or the last slot. Answers false for
// anything else.
bool readLineNumber(const InputField& field, TextPosition& value) {
    uint8_t i = 0;
    while (i < LINE_NUMBER_CAPACITY && field.slots[i] == ' ') ++i;
    if (i == LINE_NUMBER_CAPACITY || !isDigit(field.slots[i])) return false;
    value = 0;
    for (; i < LINE_NUMBER_CAPACITY; ++i) {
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
    if (!readLineNumber(viewer.state.lineNumberField, value)) return LoopPoint::redrawAll;
    if (value > static_cast<TextPosition>(viewer.image.lineCount())) return LoopPoint::redrawAll;
    viewer.state.view.topLine = value == 0 ? 0 : static_cast<LineIndex>(value - 1);
    return LoopPoint::redrawAll;
}

}  // namespace

LoopPoint cmdGotoLine(Viewer& viewer) {
    static constexpr Prompt GO_TO_LINE{"Enter line number:", LINE_NUMBER_COLUMN,
                                       LINE_NUMBER_CAPACITY, &ViewerState::lineNumberField,
                                       goToEnteredLine};
    return askOnStatusLine(viewer, GO_TO_LINE);
}

}  // namespace selfdoc
