// The main loop, the command-key table and Quit.
#include "console/scan_codes.h"
#include "viewer/commands.h"
#include "viewer/viewer.h"

namespace selfdoc {
namespace {

// F1 to F9 name the labels "1" to "9", F10 the label "0".
uint8_t labelOfFunctionKey(uint8_t scanCode) {
    // Counting on from '1' gives '3' for F3, but F10 would give ':', the character after '9', so
    // it is answered first.
    if (scanCode == SCAN_F10) return '0';
    return static_cast<uint8_t>('1' + (scanCode - SCAN_F1));
}

}  // namespace

// A key's place in this table is its command number: readCommand answers the index and runViewer
// calls the handler found there.
const CommandKey commandKeys[] = {
    {SCAN_LEFT, cmdLeft},         {SCAN_RIGHT, cmdRight},   {SCAN_HOME, cmdHome},
    {SCAN_END, cmdEnd},           {SCAN_ESC, cmdQuit},      {SCAN_PGUP, cmdPageUp},
    {SCAN_PGDN, cmdPageDown},     {SCAN_DOWN, cmdLineDown}, {SCAN_UP, cmdLineUp},
    {SCAN_LETTER_T, cmdWriteOut}, {SCAN_LETTER_F, cmdFind}, {SCAN_LETTER_C, cmdContinue},
    {SCAN_LETTER_N, cmdGotoLine},
};
static_assert(sizeof commandKeys / sizeof commandKeys[0] == COMMAND_KEY_COUNT);

// Waits until a key means something; other keys are dropped without a redraw. `label` is set only
// when the answer is COMMAND_JUMP_LABEL.
uint8_t readCommand(Viewer& viewer, uint8_t& label) {
    for (;;) {
        Key key;
        if (!viewer.console.readKey(key)) return NO_COMMAND;
        if constexpr (ProgramConsole::SIZE_CHANGES)
            if (key.scanCode == SCAN_RESIZE) return COMMAND_RESIZE;
        for (uint8_t index = 0; index < COMMAND_KEY_COUNT; ++index)
            if (commandKeys[index].scanCode == key.scanCode) return index;
        if (key.scanCode >= SCAN_F1 && key.scanCode <= SCAN_F10) {
            label = labelOfFunctionKey(key.scanCode);
            return COMMAND_JUMP_LABEL;
        }
    }
}

void runViewer(Viewer& viewer) {
    viewer.state.view.topLine = 0;
    viewer.state.view.attribute = DEFAULT_ATTRIBUTE;
    // Each loop point does its own work and that of every point after it.
    LoopPoint point = LoopPoint::restart;
    // The loop relies on the order of the LoopPoint values. A handler that answers redrawStatus,
    // as cmdLineDown does after drawing its own row, skips the frame and page but gets a new
    // status line.
    while (point < LoopPoint::quit) {
        if (point == LoopPoint::restart)
            applyOpeningColour(viewer.image, viewer.state.view.attribute);
        if (point <= LoopPoint::redrawAll) {
            drawFrame(viewer);
            drawPage(viewer);
        }
        if (point <= LoopPoint::redrawStatus) {
            drawStatus(viewer);
        }
        uint8_t label = 0;
        const uint8_t command = readCommand(viewer, label);
        // NO_COMMAND and COMMAND_RESIZE have no row in commandKeys, so both must be dealt with
        // before the table is indexed.
        if (command == NO_COMMAND) return;
        if constexpr (ProgramConsole::SIZE_CHANGES) {
            if (command == COMMAND_RESIZE) {
                point = cmdResize(viewer);
                continue;
            }
        }
        point = command == COMMAND_JUMP_LABEL ? cmdJumpLabel(viewer, label)
                                              : commandKeys[command].handler(viewer);
    }
}

LoopPoint cmdQuit(Viewer& viewer) {
    ProgramConsole& console = viewer.console;
    const uint8_t status = statusRow(viewer);
    console.scrollDown(0, status, 0, status, lastColumn(viewer), DEFAULT_ATTRIBUTE);
    console.setCursor(static_cast<uint8_t>(status - 1), 0);
    return LoopPoint::quit;
}

LoopPoint cmdResize(Viewer& viewer) {
    // Drawing does not correct topLine, so it is done first. With a line count of 100, a window
    // growing from 24 to 40 rows lowers the highest top from 75 to 59.
    clampTop(viewer);
    return LoopPoint::restart;
}

}  // namespace selfdoc
