#include "viewer/prompt.h"

#include "viewer/commands.h"

namespace selfdoc {

namespace {

// The prompt's text and spaces over the status line, the cursor on the
// field's first slot.
void showPrompt(Viewer& viewer, const Prompt& prompt) {
    ProgramConsole& console = viewer.console;
    console.teletype(CR);
    const char* text = prompt.text;
    for (uint8_t written = 0; written < lastColumn(viewer); ++written)
        console.teletype(*text != 0 ? static_cast<uint8_t>(*text++) : ' ');
    console.setCursor(statusRow(viewer), prompt.fieldColumn);
}

}  // namespace

LoopPoint askOnStatusLine(Viewer& viewer, const Prompt& prompt) {
    showPrompt(viewer, prompt);
    InputField& field = viewer.state.*prompt.field;
    uint8_t answer = editField(viewer.console, viewer.state.editor, field, prompt.capacity);
    if constexpr (ProgramConsole::SIZE_CHANGES) {
        while (answer == FIELD_RESIZED) {
            // The screen afresh at its new size, the prompt over its status line.
            clampTop(viewer);
            applyOpeningColour(viewer.image, viewer.state.view.attribute);
            drawFrame(viewer);
            drawPage(viewer);
            drawStatus(viewer);
            showPrompt(viewer, prompt);
            answer = editField(viewer.console, viewer.state.editor, field, prompt.capacity);
        }
    }
    if (answer == INPUT_ENDED) return LoopPoint::inputEnded;
    if (answer == KEY_ESC || field.slots[0] == 0) return LoopPoint::redrawAll;
    return prompt.action(viewer);
}

}  // namespace selfdoc
