#include "windows/windows_keys.h"

#include "console/scan_codes.h"
#include "text/cp437_glyphs.h"

namespace selfdoc {
namespace {

// Virtual-key codes, as Windows defines them.
constexpr uint16_t VK_TAB_KEY = 0x09;
constexpr uint16_t VK_ESCAPE_KEY = 0x1B;
constexpr uint16_t VK_NUMPAD_FIRST = 0x60;  // VK_NUMPAD0
constexpr uint16_t VK_NUMPAD_LAST = 0x6F;   // VK_DIVIDE
constexpr uint16_t MODIFIER_KEYS[] = {
    0x10, 0x11, 0x12,                    // Shift, Ctrl, Alt
    0x14, 0x90, 0x91,                    // Caps Lock, Num Lock, Scroll Lock
    0x5B, 0x5C, 0x5D,                    // the Windows keys, the menu key
    0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5,  // left and right Shift, Ctrl, Alt
};

// The cursor and editing keys, by virtual-key code.
struct NamedKey {
    uint16_t virtualKey;
    ModifiedScanCodes scans;
};

// VK_CLEAR (0x0C) is the keypad's 5 without Num Lock.
constexpr NamedKey NAMED_KEYS[] = {
    {0x26, UP_SCANS},   {0x28, DOWN_SCANS}, {0x25, LEFT_SCANS},     {0x27, RIGHT_SCANS},
    {0x24, HOME_SCANS}, {0x23, END_SCANS},  {0x21, PGUP_SCANS},     {0x22, PGDN_SCANS},
    {0x2D, INS_SCANS},  {0x2E, DEL_SCANS},  {0x0C, KEYPAD_5_SCANS},
};

// VK_F1 to VK_F12 are consecutive.
constexpr uint16_t VK_F1_KEY = 0x70;
constexpr uint16_t VK_F12_KEY = 0x7B;

// On the PC, Alt with the keys 1 to 0, - and = reports scan codes of its
// own, consecutive from Alt+1's.
constexpr uint8_t FIRST_ALT_DIGIT_KEY = scanCodeForCharacter('1');
constexpr uint8_t LAST_ALT_DIGIT_KEY = scanCodeForCharacter('=');
constexpr uint8_t ALT_DIGIT_OFFSET = SCAN_ALT_1 - FIRST_ALT_DIGIT_KEY;

bool isModifierKey(uint16_t virtualKey) {
    for (const uint16_t modifier : MODIFIER_KEYS)
        if (modifier == virtualKey) return true;
    return false;
}

// The scan codes of a key that types no character; false for another key.
bool namedKeyScans(uint16_t virtualKey, ModifiedScanCodes& scans) {
    if (virtualKey >= VK_F1_KEY && virtualKey <= VK_F12_KEY) {
        scans = functionKeyScans(virtualKey - VK_F1_KEY + 1);
        return true;
    }
    for (const NamedKey& named : NAMED_KEYS) {
        if (named.virtualKey != virtualKey) continue;
        scans = named.scans;
        return true;
    }
    return false;
}

// The byte a typed character stands for, or false when code page 437 has
// none (0x00-0x7F are themselves).
bool characterByte(char16_t character, uint8_t& byte) {
    if (character < 0x80) {
        byte = static_cast<uint8_t>(character);
        return true;
    }
    byte = cp437HighByte(character);
    return byte != 0;
}

}  // namespace

bool pcKeyOf(const ConsoleKeyEvent& event, Key& key) {
    if (isModifierKey(event.virtualKey)) return false;
    const bool ctrl = (event.controlState & (CONSOLE_LEFT_CTRL | CONSOLE_RIGHT_CTRL)) != 0;
    const bool alt = (event.controlState & (CONSOLE_LEFT_ALT | CONSOLE_RIGHT_ALT)) != 0;
    const bool shift = (event.controlState & CONSOLE_SHIFT) != 0;
    const uint8_t scan = event.scanCode <= 0xFF ? static_cast<uint8_t>(event.scanCode) : 0;
    // Esc types ESC; wine's console reports it without the character.
    const char16_t character =
        event.virtualKey == VK_ESCAPE_KEY && event.character == 0 ? 0x1B : event.character;

    if (character == 0) {
        ModifiedScanCodes scans{};
        if (!namedKeyScans(event.virtualKey, scans)) return false;
        const uint8_t code = scans.with(shift, ctrl, alt);
        if (code == 0) return false;
        key = Key{code, 0};
        return true;
    }

    uint8_t byte = 0;
    if (!characterByte(character, byte)) return false;
    // Alt without Ctrl: Ctrl with Alt is AltGr, which types characters.
    if (alt && !ctrl) {
        if (scan == 0) return false;
        const bool digitRow = scan >= FIRST_ALT_DIGIT_KEY && scan <= LAST_ALT_DIGIT_KEY;
        key = Key{static_cast<uint8_t>(digitRow ? scan + ALT_DIGIT_OFFSET : scan), 0};
        return true;
    }
    if (event.virtualKey == VK_TAB_KEY && shift) {
        key = Key{SCAN_TAB, 0};
        return true;
    }
    if (event.virtualKey >= VK_NUMPAD_FIRST && event.virtualKey <= VK_NUMPAD_LAST) {
        key = Key{0, byte};
        return true;
    }
    key = Key{scan, byte};
    return true;
}

uint16_t wheelKeys(uint32_t buttonState, int& pending, Key& key) {
    const int delta = static_cast<int16_t>(static_cast<uint16_t>(buttonState >> 16));
    if ((delta > 0 && pending < 0) || (delta < 0 && pending > 0)) pending = 0;
    pending += delta;
    const int steps = pending / WHEEL_STEP;
    pending -= steps * WHEEL_STEP;
    key = Key{steps > 0 ? SCAN_UP : SCAN_DOWN, 0};
    return static_cast<uint16_t>((steps < 0 ? -steps : steps) * LINES_PER_WHEEL_STEP);
}

}  // namespace selfdoc
