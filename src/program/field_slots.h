// The slots of the prompts' input fields and the editor's mode: plain
// data, apart from the editor (field/input_field.h), so that the viewer's
// state can hold them.
#pragma once

#include <stdint.h>

namespace selfdoc {

constexpr uint8_t MAX_FIELD_CAPACITY = 64;

// The character slots of a field of up to MAX_FIELD_CAPACITY slots, and a
// NUL after them. A field of capacity n uses slots 0 to n - 1 and keeps
// slot n NUL, its terminator; its text is the slots up to the first NUL.
// Every field starts empty, all zeros.
struct InputField {
    uint8_t slots[MAX_FIELD_CAPACITY + 1];
};

// The editor's mode, shared by every field: 0 overwrite, 1 insert; and
// the slot the cursor was on when a resize of the screen cut the editing
// short, where it goes on.
struct FieldEditor {
    uint8_t insertMode = 0;
    uint8_t resumeAt = 0;
};

}  // namespace selfdoc
