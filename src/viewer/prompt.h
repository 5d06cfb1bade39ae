// The prompts written over the status line: Find's and Go to line's.
#pragma once

#include <stdint.h>

#include "viewer/viewer.h"

namespace selfdoc {

// What a prompt does with the text that Enter left in its field.
using PromptAction = LoopPoint (*)(Viewer& viewer);

// Asks for the text of `field` on row 24: writes CR, then `prompt` followed
// by spaces up to 79 characters, with teletype output from the cursor (on
// row 24, where the status line left it), and edits the field from column
// `fieldColumn`. Enter with text in the field runs `action`, and the loop
// continues where it says; Esc or Enter on an empty field continue at
// redrawAll, the keys running out at inputEnded.
LoopPoint askOnStatusLine(Viewer& viewer, const char* prompt, uint8_t fieldColumn,
                          InputField& field, PromptAction action);

}  // namespace selfdoc
