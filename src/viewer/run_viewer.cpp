// The main loop, the command-key table and Quit.
#include "viewer/commands.h"
#include "viewer/viewer.h"

namespace selfdoc {
namespace {

constexpr uint8_t SCAN_F1 = 0x3B;
constexpr uint8_t SCAN_F10 = 0x44;

// Shows a pending notice over the status line, keeping the cursor where
// drawStatus leaves it.
void drawNotice(Viewer& viewer) {
    if (viewer.notice[0] == 0) return;
    Console& console = viewer.console;
    bool ended = false;
    for (uint8_t column = 0; column < SCREEN_COLUMNS; ++column) {
        const char c = viewer.notice[column];
        if (c == 0) ended = true;
        console.setCursor(STATUS_ROW, column);
        console.writeCell(ended ? ' ' : static_cast<uint8_t>(c), STATUS_ATTRIBUTE, 1);
    }
    console.setCursor(STATUS_ROW, SCREEN_COLUMNS - 1);
    viewer.notice[0] = 0;
}

}  // namespace

const uint8_t commandKeys[COMMAND_KEY_COUNT] = {
    0x4B, 0x4D, 0x47, 0x4F, 0x01, 0x49, 0x51, 0x50, 0x48, 0x14, 0x21, 0x2E, 0x31,
};

const CommandHandler commandHandlers[COMMAND_KEY_COUNT + 1] = {
    cmdLeft,     cmdRight,  cmdHome,     cmdEnd,      cmdQuit,     cmdPageUp,   cmdPageDown,
    cmdLineDown, cmdLineUp, cmdWriteOut, cmdFind,     cmdContinue, cmdGotoLine, cmdJumpLabel,
};

uint8_t readCommand(Viewer& viewer) {
    for (;;) {
        Key key;
        if (!viewer.console.readKey(key)) return NO_COMMAND;
        for (uint8_t index = 0; index < COMMAND_KEY_COUNT; ++index)
            if (commandKeys[index] == key.scanCode) return index;
        if (key.scanCode >= SCAN_F1 && key.scanCode <= SCAN_F10) {
            uint8_t label = static_cast<uint8_t>(key.scanCode - 0x0A);
            if (key.scanCode == SCAN_F10) label = static_cast<uint8_t>(label - 0x0A);
            viewer.labelCharacter = label;
            return COMMAND_JUMP_LABEL;
        }
    }
}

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
            const uint8_t command = readCommand(viewer);
            if (command == NO_COMMAND) return;
            point = commandHandlers[command](viewer);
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
    console.scrollDown(0, STATUS_ROW, 0, STATUS_ROW, SCREEN_COLUMNS - 1, DEFAULT_ATTRIBUTE);
    console.setCursor(WINDOW_ROWS, 0);
    return LoopPoint::quit;
}

}  // namespace selfdoc
