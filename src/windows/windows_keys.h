// The PC keys of a Windows console's key events. A Windows key event
// carries the key's PC scan code (wVirtualScanCode), its virtual-key code,
// the UTF-16 character it types and the modifier keys held; this turns
// one into the scan code and character code the PC BIOS would report for
// the same keystroke. A pure unit with no Windows headers, so that it is
// tested on any host.
#pragma once

#include <stdint.h>

#include "console/console.h"

namespace selfdoc {

// The fields of a KEY_EVENT_RECORD that decide the key.
struct ConsoleKeyEvent {
    uint16_t virtualKey;    // wVirtualKeyCode
    uint16_t scanCode;      // wVirtualScanCode
    char16_t character;     // uChar.UnicodeChar
    uint32_t controlState;  // dwControlKeyState
};

// dwControlKeyState bits, as Windows defines them.
constexpr uint32_t CONSOLE_RIGHT_ALT = 0x0001;
constexpr uint32_t CONSOLE_LEFT_ALT = 0x0002;
constexpr uint32_t CONSOLE_RIGHT_CTRL = 0x0004;
constexpr uint32_t CONSOLE_LEFT_CTRL = 0x0008;
constexpr uint32_t CONSOLE_SHIFT = 0x0010;

// The key a key-down event stands for. False for events the PC keyboard
// reports no key for: modifier keys on their own (Shift, Ctrl, Alt, the
// lock keys, the Windows keys), keys without a PC scan code and characters
// code page 437 has no byte for. Extended keys (arrows, Home, F1, ...) come
// with character 0 and, held with Shift, Ctrl or Alt, with the PC's own
// scan codes for those combinations; Alt with a character key gives that
// key's scan code and character 0. Characters from 0x80 up become their
// code page 437 byte. Keys of the numeric keypad that type a character come
// as that character with scan code 0, so that they type digits in a prompt
// instead of acting as the arrow keys whose scan codes they share.
bool pcKeyOf(const ConsoleKeyEvent& event, Key& key);

// dwEventFlags of a MOUSE_EVENT record: the vertical wheel was turned.
constexpr uint32_t CONSOLE_MOUSE_WHEELED = 0x0004;
// What the wheel reports for one notch, and the lines a notch scrolls.
constexpr int WHEEL_STEP = 120;
constexpr int LINES_PER_WHEEL_STEP = 3;

// The keys a turn of the vertical wheel stands for, as a count of `key`:
// three Up keys a step forward (a positive high word of the button
// state), three Down keys a step back. `pending` keeps what was turned
// short of a whole step (fine-grained wheels report less at a time), to
// be added to the next turn the same way; a turn the other way drops it.
uint16_t wheelKeys(uint32_t buttonState, int& pending, Key& key);

}  // namespace selfdoc
