// The viewer: its fixed state, the main loop and the command table.
#pragma once

#include <stdint.h>

#include "console/console.h"
#include "document/document_image.h"
#include "field/input_field.h"
#include "screen/screen.h"
#include "screen/view_state.h"

namespace selfdoc {

constexpr int16_t PAGE_STEP = 22;
constexpr int16_t COLUMN_STEP = 20;
constexpr int16_t MAX_COLUMN_OFFSET = 1020;
constexpr uint8_t NOTICE_LENGTH = SCREEN_COLUMNS;

// Where a command handler continues the loop, from the most work to the least.
enum class LoopPoint : uint8_t {
    restart,       // apply the opening colour code, then redraw everything
    redrawAll,     // clear and redraw the window, header and status line
    redrawStatus,  // the status line only
    awaitKey,      // wait for the next key without drawing
    quit,          // leave the viewer
    inputEnded,    // no more keys will come: leave as the screen stands
};

// All state of one run, in fixed storage owned by the program's entry.
struct Viewer {
    constexpr Viewer(Console& consoleUsed, const DocumentImage& imageShown, const HeaderText& header)
        : console(consoleUsed), image(imageShown), screen(consoleUsed, imageShown, view, header) {}

    Console& console;
    const DocumentImage& image;
    ViewState view;
    Screen screen;
    InputField fileNameField = makeInputField(64);
    InputField patternField = makeInputField(63);
    InputField lineNumberField = makeInputField(4);
    FieldEditor editor;
    uint16_t patternLength = 0;
    // A one-line notice shown over the status line after the next redraw
    // (NUL-terminated; empty when there is none).
    char notice[NOTICE_LENGTH + 1] = {};
};

using CommandHandler = LoopPoint (*)(Viewer&);

// A row of the command-key table: a scan code and the command it starts.
struct CommandKey {
    uint8_t scanCode;
    CommandHandler handler;
};

constexpr uint8_t COMMAND_KEY_COUNT = 13;
// The label jump's index: F1 to F10, which are not in the table.
constexpr uint8_t COMMAND_JUMP_LABEL = COMMAND_KEY_COUNT;
constexpr uint8_t NO_COMMAND = 0xFF;  // readCommand: no more keys
// Searched in order; the first row with the key's scan code is its command.
extern const CommandKey commandKeys[];

// Runs until Quit or until the console has no more keys.
void runViewer(Viewer& viewer);
// Waits for a command key and answers its command: the index of its row in
// commandKeys, or COMMAND_JUMP_LABEL with `label` set to the label character
// of the function key ("1" to "9" for F1 to F9, "0" for F10). Answers
// NO_COMMAND when the keys ran out.
uint8_t readCommand(Viewer& viewer, uint8_t& label);

}  // namespace selfdoc
