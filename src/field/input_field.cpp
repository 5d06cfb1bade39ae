#include "field/input_field.h"

#include "console/scan_codes.h"

namespace selfdoc {
namespace {

constexpr uint8_t KEY_BACKSPACE = 0x08;
constexpr uint8_t FIRST_STORED = 0x1C;
constexpr uint8_t LAST_STORED = 0x7F;

// Slots i+1 up to the terminator move one place left.
void closeSlot(InputField& field, uint8_t capacity, uint8_t i) {
    for (uint8_t k = i; k < capacity; ++k) field.slots[k] = field.slots[k + 1];
}

// Slots i up to capacity-2 move one place right; the last slot's byte is lost.
void openSlot(InputField& field, uint8_t capacity, uint8_t i) {
    if (capacity < 2) return;
    for (uint8_t k = static_cast<uint8_t>(capacity - 1); k > i; --k)
        field.slots[k] = field.slots[k - 1];
}

}  // namespace

void drawField(ProgramConsole& console, const InputField& field, uint8_t capacity,
               CursorPosition start) {
    console.setCursor(start.row, start.column);
    console.writeCell(' ', FIELD_ATTRIBUTE, capacity);
    uint8_t length = 0;
    while (length < capacity && field.slots[length] != 0) ++length;
    console.writeCellRun(start.row, start.column, field.slots, length, FIELD_ATTRIBUTE);
}

void clearField(InputField& field, uint8_t capacity) {
    for (uint8_t i = 0; i < capacity; ++i) field.slots[i] = 0;
}

// Before every key the field is drawn as its slots stand and the cursor
// put on slot i.
uint8_t editField(ProgramConsole& console, FieldEditor& editor, InputField& field,
                  uint8_t capacity) {
    const CursorPosition start = console.getCursor();
    uint8_t* const slots = field.slots;
    uint8_t i = 0;
    if constexpr (ProgramConsole::SIZE_CHANGES) {
        i = editor.resumeAt;
        editor.resumeAt = 0;
    }
    for (;;) {
        drawField(console, field, capacity, start);
        console.setCursor(start.row, static_cast<uint8_t>(start.column + i));
        Key key;
        if (!console.readKey(key)) return INPUT_ENDED;
        if constexpr (ProgramConsole::SIZE_CHANGES) {
            if (key.scanCode == SCAN_RESIZE) {
                editor.resumeAt = i;
                return FIELD_RESIZED;
            }
        }
        if (key.character == KEY_ESC) {
            clearField(field, capacity);
            return KEY_ESC;
        }
        if (key.character == KEY_ENTER) return KEY_ENTER;
        switch (key.scanCode) {
            case SCAN_LEFT:
                if (i > 0) {
                    // A filler space that Right left behind is taken back.
                    if (slots[i] == 0 && slots[i - 1] == ' ') slots[i - 1] = 0;
                    --i;
                }
                continue;
            case SCAN_RIGHT:
                if (i < capacity) {
                    if (slots[i] == 0) slots[i] = ' ';
                    ++i;
                }
                continue;
            case SCAN_INS:
                editor.insertMode ^= 1;
                continue;
            case SCAN_HOME:
            case SCAN_END:
                clearField(field, capacity);
                i = 0;
                continue;
            default:
                break;
        }
        // Del takes out the slot at the cursor, Backspace the one before it.
        bool close = key.scanCode == SCAN_DEL;
        if (!close && key.character == KEY_BACKSPACE && i > 0) {
            --i;
            close = true;
        }
        if (close) {
            closeSlot(field, capacity, i);
            continue;
        }
        if (i < capacity && key.character >= FIRST_STORED && key.character <= LAST_STORED) {
            if (editor.insertMode) openSlot(field, capacity, i);
            slots[i++] = key.character;
        }
    }
}

}  // namespace selfdoc
