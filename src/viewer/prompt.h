// The prompts written over the status line: Find's and Go to line's.
#pragma once

#include <stdint.h>

#include "viewer/viewer.h"

namespace selfdoc {

// What a prompt does with the text that Enter left in its field.
using PromptAction = LoopPoint (*)(Viewer& viewer);

// A prompt: its text, the column and the viewer's field it edits, and its
// action.
struct Prompt {
    const char* text;
    uint8_t fieldColumn;
    uint8_t capacity;
    InputField ViewerState::*field;
    PromptAction action;
};

// Asks for the text of the prompt's field on row 24: writes CR, then the
// prompt's text followed by spaces up to 79 characters, with teletype
// output from the cursor (on row 24, where the status line left it), and
// edits the field from its column. Enter with text in the field runs the
// action, and the loop continues where it says; Esc or Enter on an empty
// field continue at redrawAll, the keys running out at inputEnded.
LoopPoint askOnStatusLine(Viewer& viewer, const Prompt& prompt);

}  // namespace selfdoc
