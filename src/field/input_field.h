// The one-line input field of the prompts and its editor.
#pragma once

#include <stdint.h>

#include "console/console.h"

namespace selfdoc {

constexpr uint8_t FIELD_ATTRIBUTE = 0x70;
constexpr uint8_t MAX_FIELD_CAPACITY = 64;
constexpr uint8_t KEY_ESC = 0x1B;
constexpr uint8_t KEY_ENTER = 0x0D;
// What editField answers when the console has no more keys to give.
constexpr uint8_t INPUT_ENDED = 0;

// `capacity` character slots followed by a terminating NUL (slot
// `capacity`). The text is the slots from 0 up to the first NUL.
struct InputField {
    uint8_t capacity;
    uint8_t slots[MAX_FIELD_CAPACITY + 1];
};

constexpr InputField makeInputField(uint8_t capacity) {
    InputField field{};
    field.capacity = capacity;
    return field;
}

// The editor's mode, shared by every field: 0 overwrite, 1 insert.
struct FieldEditor {
    uint8_t insertMode = 0;
};

// Draws the field's bar at the cursor and puts the cursor back.
void drawField(Console& console, const InputField& field);
// Sets every slot to NUL; the terminator is left alone.
void clearField(InputField& field);
// Edits the field at the cursor, which is slot 0's screen position, until
// Enter or Esc; answers KEY_ENTER, KEY_ESC, or INPUT_ENDED.
uint8_t editField(Console& console, FieldEditor& editor, InputField& field);

}  // namespace selfdoc
