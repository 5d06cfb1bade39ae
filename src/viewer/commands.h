// The command handlers. Each is entered from the main loop with what
// readCommand answered and answers the loop point it continues at; handlers
// never call each other.
#pragma once

#include "viewer/viewer.h"

namespace selfdoc {

LoopPoint cmdLeft(Viewer& viewer);
LoopPoint cmdRight(Viewer& viewer);
LoopPoint cmdHome(Viewer& viewer);
LoopPoint cmdEnd(Viewer& viewer);
LoopPoint cmdQuit(Viewer& viewer);
LoopPoint cmdPageUp(Viewer& viewer);
LoopPoint cmdPageDown(Viewer& viewer);
LoopPoint cmdLineDown(Viewer& viewer);
LoopPoint cmdLineUp(Viewer& viewer);
LoopPoint cmdWriteOut(Viewer& viewer);
LoopPoint cmdFind(Viewer& viewer);
LoopPoint cmdContinue(Viewer& viewer);
LoopPoint cmdGotoLine(Viewer& viewer);
// The console's screen took a new size: the screen is drawn afresh at it,
// the window kept full, from the document's opening colour as at the start.
LoopPoint cmdResize(Viewer& viewer);
// F1 to F10: `label` is the label character of the key.
LoopPoint cmdJumpLabel(Viewer& viewer, uint8_t label);

// Brings topLine into range for a full window.
void clampTop(Viewer& viewer);

}  // namespace selfdoc
