// The viewer: its state, the main loop and the command table.
#pragma once

#include <stdint.h>

#include "draw/drawing.h"
#include "field/input_field.h"
#include "program/program_objects.h"

namespace selfdoc {

constexpr LineIndex COLUMN_STEP = 20;
constexpr LineIndex MAX_COLUMN_OFFSET = 1020;

// The capacities of two prompts' fields; Go to line's has as many slots as
// Row= has digits (the image's rowDigits).
constexpr uint8_t FILE_NAME_CAPACITY = 64;
constexpr uint8_t PATTERN_CAPACITY = 63;

// Where a command handler continues the loop, from the most work to the least;
// the main loop relies on this order.
enum class LoopPoint : uint8_t {
    restart,       // apply the opening colour code, then redraw everything
    redrawAll,     // clear and redraw the window, header and status line
    redrawStatus,  // the status line only
    awaitKey,      // wait for the next key without drawing
    quit,          // leave the viewer
    inputEnded,    // no more keys will come: leave as the screen stands
};

using CommandHandler = LoopPoint (*)(Viewer&);

// A row of the command-key table: a scan code and the command it starts.
// Packed: five bytes a row, not eight, in the DOS program.
struct [[gnu::packed]] CommandKey {
    uint8_t scanCode;
    CommandHandler handler;
};

constexpr uint8_t COMMAND_KEY_COUNT = 13;
// The label jump's index: F1 to F10, which are not in the table.
constexpr uint8_t COMMAND_JUMP_LABEL = COMMAND_KEY_COUNT;
constexpr uint8_t NO_COMMAND = 0xFF;  // readCommand: no more keys
// readCommand: the console's screen took a new size (SCAN_RESIZE).
constexpr uint8_t COMMAND_RESIZE = COMMAND_KEY_COUNT + 1;
// Searched in order; the first row with the key's scan code is its command.
extern const CommandKey commandKeys[];

// Runs from the top of the document in the default attribute until Quit or
// until the console has no more keys.
void runViewer(Viewer& viewer);
// Waits for a command key and answers its command: the index of its row in
// commandKeys, or COMMAND_JUMP_LABEL with `label` set to the label character
// of the function key ("1" to "9" for F1 to F9, "0" for F10). Answers
// COMMAND_RESIZE when the console resized its screen, NO_COMMAND when the
// keys ran out.
uint8_t readCommand(Viewer& viewer, uint8_t& label);

}  // namespace selfdoc
