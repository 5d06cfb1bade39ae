/*
 * Turns the status line into a one-field prompt and hands a non-empty entry to the caller's
 * action.
 */
#include "viewer/prompt.h"

namespace selfdoc {

LoopPoint askOnStatusLine(Viewer& viewer, const char* prompt, uint8_t fieldColumn,
                          InputField& field, PromptAction action) {
    Console& console = viewer.console;
    console.teletype(CR);
    uint8_t written = 0;
    for (; prompt[written] != 0; ++written) console.teletype(static_cast<uint8_t>(prompt[written]));
    for (; written < SCREEN_COLUMNS - 1; ++written) console.teletype(' ');
    console.setCursor(STATUS_ROW, fieldColumn);
    const uint8_t answer = editField(console, viewer.editor, field);
    if (answer == INPUT_ENDED) return LoopPoint::inputEnded;
    // Only a NUL in the first slot counts as empty: a field holding just spaces still runs the
    // action.
    if (answer == KEY_ESC || field.slots[0] == 0) return LoopPoint::redrawAll;
    return action(viewer);
}

}  // namespace selfdoc
