// The main loop, the command-key table and Quit.
#include "console/scan_codes.h"
#include "viewer/commands.h"
#include "viewer/viewer.h"

namespace selfdoc {
namespace {

// Shows a pending notice over the status line, keeping the cursor where
// drawStatus leaves it.
void drawNotice(Viewer& viewer) {
    if (viewer.notice[0] == 0) return;
    Console& console = viewer.console;
    bool ended = false;
    for (uint8_t column = 0; column < SCREEN_COLUMNS; ++column) {
        const char c = viewer.notice[column];
        // Stays set after the first NUL, so the rest of the row is blanked. The array is still
        // read at every column and must hold SCREEN_COLUMNS characters.
        if (c == 0) ended = true;
        console.setCursor(STATUS_ROW, column);
        console.writeCell(ended ? ' ' : static_cast<uint8_t>(c), STATUS_ATTRIBUTE, 1);
    }
    // askOnStatusLine begins with a bare CR and relies on the cursor being on this row.
    console.setCursor(STATUS_ROW, SCREEN_COLUMNS - 1);
    // Clearing it makes the notice last until the next redraw of the status line.
    viewer.notice[0] = 0;
}

// F1 to F9 name the labels "1" to "9", F10 the label "0".
uint8_t labelOfFunctionKey(uint8_t scanCode) {
    if (scanCode == SCAN_F10) return '0';
    // Relies on consecutive scan codes from F1 to F9: F3 gives '1' + 2, the label "3".
    return static_cast<uint8_t>('1' + (scanCode - SCAN_F1));
}

}  // namespace

// A row's index is the command number: readCommand answers it and runViewer calls the handler at
// it.
const CommandKey commandKeys[] = {
    {SCAN_LEFT, cmdLeft},         {SCAN_RIGHT, cmdRight},   {SCAN_HOME, cmdHome},
    {SCAN_END, cmdEnd},           {SCAN_ESC, cmdQuit},      {SCAN_PGUP, cmdPageUp},
    {SCAN_PGDN, cmdPageDown},     {SCAN_DOWN, cmdLineDown}, {SCAN_UP, cmdLineUp},
    {SCAN_LETTER_T, cmdWriteOut}, {SCAN_LETTER_F, cmdFind}, {SCAN_LETTER_C, cmdContinue},
    {SCAN_LETTER_N, cmdGotoLine},
};
static_assert(sizeof commandKeys / sizeof commandKeys[0] == COMMAND_KEY_COUNT);

// Waits until a key means something; others are dropped. `label` is set only when the answer is
// COMMAND_JUMP_LABEL.
uint8_t readCommand(Viewer& viewer, uint8_t& label) {
    for (;;) {
        Key key;
        if (!viewer.console.readKey(key)) return NO_COMMAND;
        for (uint8_t index = 0; index < COMMAND_KEY_COUNT; ++index)
            if (commandKeys[index].scanCode == key.scanCode) return index;
        if (key.scanCode >= SCAN_F1 && key.scanCode <= SCAN_F10) {
            label = labelOfFunctionKey(key.scanCode);
            return COMMAND_JUMP_LABEL;
        }
    }
}

// Each loop point does its own step and falls through to the lighter ones, so a handler chooses
// how much is redrawn by what it answers. Home answers restart and so has the opening colour
// applied again.
void runViewer(Viewer& viewer) {
    viewer.view.topLine = 0;
    LoopPoint point = LoopPoint::restart;
    for (;;) {
        switch (point) {
        case LoopPoint::restart:
            viewer.image.applyOpeningColour(viewer.view.attribute);
            [[fallthrough]];
        case LoopPoint::redrawAll:
            viewer.screen.drawFrame();
            viewer.screen.drawPage();
            [[fallthrough]];
        case LoopPoint::redrawStatus:
            viewer.screen.drawStatus();
            drawNotice(viewer);
            [[fallthrough]];
        case LoopPoint::awaitKey: {
            uint8_t label = 0;
            const uint8_t command = readCommand(viewer, label);
            // Has to be caught before the answer is used as an index into commandKeys.
            if (command == NO_COMMAND) return;
            point = command == COMMAND_JUMP_LABEL ? cmdJumpLabel(viewer, label)
                                                  : commandKeys[command].handler(viewer);
            break;
        }
        case LoopPoint::quit:
        case LoopPoint::inputEnded:
            return;
        }
    }
}

LoopPoint cmdQuit(Viewer& viewer) {
    Console& console = viewer.console;
    // By the BIOS convention a scroll by 0 lines blanks the whole rectangle, here the status row.
    console.scrollDown(0, STATUS_ROW, 0, STATUS_ROW, SCREEN_COLUMNS - 1, DEFAULT_ATTRIBUTE);
    // The last text row, since the text occupies rows 1 to WINDOW_ROWS.
    console.setCursor(WINDOW_ROWS, 0);
    return LoopPoint::quit;
}

}  // namespace selfdoc
