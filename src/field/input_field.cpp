#include "field/input_field.h"

#include "console/scan_codes.h"

namespace selfdoc {
namespace {

constexpr uint8_t KEY_BACKSPACE = 0x08;
constexpr uint8_t FIRST_STORED = 0x1C;
constexpr uint8_t LAST_STORED = 0x7F;

uint8_t column(CursorPosition start, uint8_t slot) {
    return static_cast<uint8_t>(start.column + slot);
}

void redraw(Console& console, const InputField& field, CursorPosition start, uint8_t slot) {
    console.setCursor(start.row, start.column);
    drawField(console, field);
    console.setCursor(start.row, column(start, slot));
}

// Slots i+1 up to the terminator move one place left.
void closeSlot(InputField& field, uint8_t i) {
    for (uint8_t k = i; k < field.capacity; ++k) field.slots[k] = field.slots[k + 1];
}

// Slots i up to capacity-2 move one place right; the last slot's byte is lost.
void openSlot(InputField& field, uint8_t i) {
    if (field.capacity < 2) return;
    for (uint8_t k = static_cast<uint8_t>(field.capacity - 1); k > i; --k)
        field.slots[k] = field.slots[k - 1];
}

}  // namespace

void drawField(Console& console, const InputField& field) {
    const CursorPosition p = console.getCursor();
    console.writeCell(' ', FIELD_ATTRIBUTE, field.capacity);
    for (uint8_t i = 0; i < field.capacity; ++i) {
        console.setCursor(p.row, column(p, i));
        const uint8_t slot = field.slots[i];
        if (slot == 0 || slot == 0x0D) break;
        console.writeCell(slot, FIELD_ATTRIBUTE, 1);
    }
    console.setCursor(p.row, p.column);
}

void clearField(InputField& field) {
    for (uint8_t i = 0; i < field.capacity; ++i) field.slots[i] = 0;
}

uint8_t editField(Console& console, FieldEditor& editor, InputField& field) {
    const CursorPosition start = console.getCursor();
    drawField(console, field);
    uint8_t i = 0;
    for (;;) {
        Key key;
        if (!console.readKey(key)) return INPUT_ENDED;
        if (key.character == KEY_ESC) {
            clearField(field);
            return KEY_ESC;
        }
        if (key.character == KEY_ENTER) return KEY_ENTER;
        switch (key.scanCode) {
        case SCAN_DEL:
            closeSlot(field, i);
            redraw(console, field, start, i);
            continue;
        case SCAN_LEFT:
            if (i > 0) {
                if (field.slots[i] == 0 && field.slots[i - 1] == ' ') field.slots[i - 1] = 0;
                --i;
                console.setCursor(start.row, column(start, i));
            }
            continue;
        case SCAN_RIGHT:
            if (i < field.capacity) {
                if (field.slots[i] == 0) field.slots[i] = ' ';
                ++i;
                console.setCursor(start.row, column(start, i));
            }
            continue;
        case SCAN_INS:
            editor.insertMode ^= 1;
            continue;
        case SCAN_HOME:
        case SCAN_END:
            clearField(field);
            i = 0;
            redraw(console, field, start, i);
            continue;
        default:
            break;
        }
        if (key.character == KEY_BACKSPACE) {
            if (i > 0) {
                --i;
                console.setCursor(start.row, column(start, i));
                closeSlot(field, i);
                redraw(console, field, start, i);
            }
            continue;
        }
        if (i < field.capacity && key.character >= FIRST_STORED && key.character <= LAST_STORED) {
            if (editor.insertMode) {
                openSlot(field, i);
                redraw(console, field, start, i);
            }
            field.slots[i] = key.character;
            console.writeCell(key.character, FIELD_ATTRIBUTE, 1);
            ++i;
            console.setCursor(start.row, column(start, i));
        }
    }
}

}  // namespace selfdoc
