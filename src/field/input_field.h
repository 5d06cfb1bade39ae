// The one-line input field of the prompts and its editor.
#pragma once

#include <stdint.h>

#include "program/field_slots.h"
#include "program/program_objects.h"

namespace selfdoc {

constexpr uint8_t FIELD_ATTRIBUTE = 0x70;
constexpr uint8_t KEY_ESC = 0x1B;
constexpr uint8_t KEY_ENTER = 0x0D;
// What editField answers when the console has no more keys to give.
constexpr uint8_t INPUT_ENDED = 0;
// What editField answers when the console resized its screen: the caller
// draws the screen and its prompt again and edits on from the slot the
// cursor was on.
constexpr uint8_t FIELD_RESIZED = 0xFF;

// Draws the field's bar of `capacity` cells with its text from `start`.
void drawField(ProgramConsole& console, const InputField& field, uint8_t capacity,
               CursorPosition start);
// Sets the `capacity` slots to NUL; the terminator is left alone.
void clearField(InputField& field, uint8_t capacity);
// Edits the field of `capacity` slots at the cursor, which is slot 0's
// screen position, until Enter or Esc; answers KEY_ENTER, KEY_ESC,
// FIELD_RESIZED or INPUT_ENDED.
uint8_t editField(ProgramConsole& console, FieldEditor& editor, InputField& field,
                  uint8_t capacity);

}  // namespace selfdoc
