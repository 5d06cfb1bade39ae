#include "viewer/prompt.h"

namespace selfdoc {

LoopPoint askOnStatusLine(Viewer& viewer, const Prompt& prompt) {
    ProgramConsole& console = viewer.console;
    console.teletype(CR);
    const char* text = prompt.text;
    for (uint8_t written = 0; written < SCREEN_COLUMNS - 1; ++written)
        console.teletype(*text != 0 ? static_cast<uint8_t>(*text++) : ' ');
    console.setCursor(STATUS_ROW, prompt.fieldColumn);
    InputField& field = viewer.state.*prompt.field;
    const uint8_t answer = editField(console, viewer.state.editor, field, prompt.capacity);
    if (answer == INPUT_ENDED) return LoopPoint::inputEnded;
    if (answer == KEY_ESC || field.slots[0] == 0) return LoopPoint::redrawAll;
    return prompt.action(viewer);
}

}  // namespace selfdoc
