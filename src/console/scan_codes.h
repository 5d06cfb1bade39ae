// The scan codes a PC keyboard reports through the BIOS keyboard service,
// by key. The viewer and the field editor read keys by them; the key names
// of the scripts, the terminal key decoder, the terminfo reader and the
// Windows console make keys with them. Freestanding: the viewer core
// includes it.
#pragma once

#include <stdint.h>

namespace selfdoc {

// Main keyboard keys named by what they do rather than by the character
// they type.
constexpr uint8_t SCAN_ESC = 0x01;
constexpr uint8_t SCAN_BACKSPACE = 0x0E;
constexpr uint8_t SCAN_TAB = 0x0F;
constexpr uint8_t SCAN_ENTER = 0x1C;
// No key of a keyboard: what a hosted console answers once it has resized
// its screen to its window's new size (character 0). The viewer draws the
// screen again at the new size; every other reader passes it over.
constexpr uint8_t SCAN_RESIZE = 0xFF;

// The function keys. F1 to F10 are consecutive, and so are their forms with
// Shift, Ctrl and Alt; F11 and F12 came later and lie elsewhere.
constexpr uint8_t SCAN_F1 = 0x3B;
constexpr uint8_t SCAN_F2 = 0x3C;
constexpr uint8_t SCAN_F3 = 0x3D;
constexpr uint8_t SCAN_F4 = 0x3E;
constexpr uint8_t SCAN_F5 = 0x3F;
constexpr uint8_t SCAN_F6 = 0x40;
constexpr uint8_t SCAN_F7 = 0x41;
constexpr uint8_t SCAN_F8 = 0x42;
constexpr uint8_t SCAN_F9 = 0x43;
constexpr uint8_t SCAN_F10 = 0x44;
constexpr uint8_t SCAN_SHIFT_F1 = 0x54;
constexpr uint8_t SCAN_CTRL_F1 = 0x5E;
constexpr uint8_t SCAN_ALT_F1 = 0x68;
constexpr uint8_t SCAN_F11 = 0x85;
constexpr uint8_t SCAN_F12 = 0x86;
constexpr uint8_t SCAN_SHIFT_F11 = 0x87;
constexpr uint8_t SCAN_SHIFT_F12 = 0x88;
constexpr uint8_t SCAN_CTRL_F11 = 0x89;
constexpr uint8_t SCAN_CTRL_F12 = 0x8A;
constexpr uint8_t SCAN_ALT_F11 = 0x8B;
constexpr uint8_t SCAN_ALT_F12 = 0x8C;

// The cursor and editing keys, which the numeric keypad shares: with Num
// Lock on, its keys type digits and signs under these scan codes.
constexpr uint8_t SCAN_HOME = 0x47;
constexpr uint8_t SCAN_UP = 0x48;
constexpr uint8_t SCAN_PGUP = 0x49;
constexpr uint8_t SCAN_LEFT = 0x4B;
constexpr uint8_t SCAN_RIGHT = 0x4D;
constexpr uint8_t SCAN_END = 0x4F;
constexpr uint8_t SCAN_DOWN = 0x50;
constexpr uint8_t SCAN_PGDN = 0x51;
constexpr uint8_t SCAN_INS = 0x52;
constexpr uint8_t SCAN_DEL = 0x53;
// Keys of the keypad alone: its 5 (no cursor key), its minus and plus, and
// its "*" (the PrtSc key of the first keyboards).
constexpr uint8_t SCAN_KEYPAD_5 = 0x4C;
constexpr uint8_t SCAN_KEYPAD_MINUS = 0x4A;
constexpr uint8_t SCAN_KEYPAD_PLUS = 0x4E;
constexpr uint8_t SCAN_KEYPAD_STAR = 0x37;
// The key beside the left Shift of keyboards outside the US (\ or <).
constexpr uint8_t SCAN_102ND = 0x56;

// The keypad's digits 0 to 9 with Num Lock on: their scan codes.
inline constexpr uint8_t KEYPAD_DIGIT_SCAN[10] = {
    SCAN_INS,      SCAN_END,   SCAN_DOWN, SCAN_PGDN, SCAN_LEFT,
    SCAN_KEYPAD_5, SCAN_RIGHT, SCAN_HOME, SCAN_UP,   SCAN_PGUP,
};

// The cursor and editing keys with Ctrl or Alt held (Shift leaves their
// scan codes as they are).
constexpr uint8_t SCAN_CTRL_UP = 0x8D;
constexpr uint8_t SCAN_CTRL_DOWN = 0x91;
constexpr uint8_t SCAN_CTRL_LEFT = 0x73;
constexpr uint8_t SCAN_CTRL_RIGHT = 0x74;
constexpr uint8_t SCAN_CTRL_HOME = 0x77;
constexpr uint8_t SCAN_CTRL_END = 0x75;
constexpr uint8_t SCAN_CTRL_PGUP = 0x84;
constexpr uint8_t SCAN_CTRL_PGDN = 0x76;
constexpr uint8_t SCAN_CTRL_INS = 0x92;
constexpr uint8_t SCAN_CTRL_DEL = 0x93;
constexpr uint8_t SCAN_CTRL_KEYPAD_5 = 0x8F;
constexpr uint8_t SCAN_ALT_UP = 0x98;
constexpr uint8_t SCAN_ALT_DOWN = 0xA0;
constexpr uint8_t SCAN_ALT_LEFT = 0x9B;
constexpr uint8_t SCAN_ALT_RIGHT = 0x9D;
constexpr uint8_t SCAN_ALT_HOME = 0x97;
constexpr uint8_t SCAN_ALT_END = 0x9F;
constexpr uint8_t SCAN_ALT_PGUP = 0x99;
constexpr uint8_t SCAN_ALT_PGDN = 0xA1;
constexpr uint8_t SCAN_ALT_INS = 0xA2;
constexpr uint8_t SCAN_ALT_DEL = 0xA3;

// A key that types no character: its scan code alone and with Shift, Ctrl
// or Alt held (0 where the PC has no such key).
struct ModifiedScanCodes {
    uint8_t plain, shift, ctrl, alt;

    // With more than one held, Ctrl wins over Alt and Alt over Shift.
    constexpr uint8_t with(bool shiftHeld, bool ctrlHeld, bool altHeld) const {
        return ctrlHeld ? ctrl : altHeld ? alt : shiftHeld ? shift : plain;
    }
};

constexpr ModifiedScanCodes UP_SCANS{SCAN_UP, SCAN_UP, SCAN_CTRL_UP, SCAN_ALT_UP};
constexpr ModifiedScanCodes DOWN_SCANS{SCAN_DOWN, SCAN_DOWN, SCAN_CTRL_DOWN, SCAN_ALT_DOWN};
constexpr ModifiedScanCodes LEFT_SCANS{SCAN_LEFT, SCAN_LEFT, SCAN_CTRL_LEFT, SCAN_ALT_LEFT};
constexpr ModifiedScanCodes RIGHT_SCANS{SCAN_RIGHT, SCAN_RIGHT, SCAN_CTRL_RIGHT, SCAN_ALT_RIGHT};
constexpr ModifiedScanCodes HOME_SCANS{SCAN_HOME, SCAN_HOME, SCAN_CTRL_HOME, SCAN_ALT_HOME};
constexpr ModifiedScanCodes END_SCANS{SCAN_END, SCAN_END, SCAN_CTRL_END, SCAN_ALT_END};
constexpr ModifiedScanCodes PGUP_SCANS{SCAN_PGUP, SCAN_PGUP, SCAN_CTRL_PGUP, SCAN_ALT_PGUP};
constexpr ModifiedScanCodes PGDN_SCANS{SCAN_PGDN, SCAN_PGDN, SCAN_CTRL_PGDN, SCAN_ALT_PGDN};
constexpr ModifiedScanCodes INS_SCANS{SCAN_INS, SCAN_INS, SCAN_CTRL_INS, SCAN_ALT_INS};
constexpr ModifiedScanCodes DEL_SCANS{SCAN_DEL, SCAN_DEL, SCAN_CTRL_DEL, SCAN_ALT_DEL};
// The keypad's 5 without Num Lock; Alt with it is no key.
constexpr ModifiedScanCodes KEYPAD_5_SCANS{SCAN_KEYPAD_5, SCAN_KEYPAD_5, SCAN_CTRL_KEYPAD_5, 0};

// Function key `number`, 1 to 12.
constexpr ModifiedScanCodes functionKeyScans(int number) {
    if (number == 11) return {SCAN_F11, SCAN_SHIFT_F11, SCAN_CTRL_F11, SCAN_ALT_F11};
    if (number == 12) return {SCAN_F12, SCAN_SHIFT_F12, SCAN_CTRL_F12, SCAN_ALT_F12};
    const int n = number - 1;
    return {static_cast<uint8_t>(SCAN_F1 + n), static_cast<uint8_t>(SCAN_SHIFT_F1 + n),
            static_cast<uint8_t>(SCAN_CTRL_F1 + n), static_cast<uint8_t>(SCAN_ALT_F1 + n)};
}

// Alt with the main keyboard's digits has scan codes of its own: Alt+1 to
// Alt+9 are consecutive and Alt+0 follows them.
constexpr uint8_t SCAN_ALT_1 = 0x78;
constexpr uint8_t SCAN_ALT_0 = 0x81;

// US layout: the scan code of the key that types each printable ASCII
// character, 0x20 to 0x7E.
inline constexpr uint8_t CHARACTER_SCAN[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // xyz{|}~
};

// The scan code of the main-keyboard key that types this character (either
// case of a letter), US layout; 0 outside 0x20 to 0x7E.
constexpr uint8_t scanCodeForCharacter(char character) {
    if (character < 0x20 || character > 0x7E) return 0;
    return CHARACTER_SCAN[character - 0x20];
}

// The letter keys of the viewer's commands, and Space.
constexpr uint8_t SCAN_LETTER_T = scanCodeForCharacter('T');
constexpr uint8_t SCAN_LETTER_F = scanCodeForCharacter('F');
constexpr uint8_t SCAN_LETTER_C = scanCodeForCharacter('C');
constexpr uint8_t SCAN_LETTER_N = scanCodeForCharacter('N');
constexpr uint8_t SCAN_SPACE = scanCodeForCharacter(' ');

}  // namespace selfdoc
