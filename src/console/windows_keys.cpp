#include "console/windows_keys.h"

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

// The keys that type no character, with the PC scan code of each alone
// and with Shift, Ctrl or Alt held (0: the PC has no such key).
struct NamedKey {
    uint16_t virtualKey;
    uint8_t plain, shift, ctrl, alt;
};

constexpr NamedKey NAMED_KEYS[] = {
    {0x26, 0x48, 0x48, 0x8D, 0x98},  // Up
    {0x28, 0x50, 0x50, 0x91, 0xA0},  // Down
    {0x25, 0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x27, 0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x24, 0x47, 0x47, 0x77, 0x97},  // Home
    {0x23, 0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x21, 0x49, 0x49, 0x84, 0x99},  // PgUp
    {0x22, 0x51, 0x51, 0x76, 0xA1},  // PgDn
    {0x2D, 0x52, 0x52, 0x92, 0xA2},  // Ins
    {0x2E, 0x53, 0x53, 0x93, 0xA3},  // Del
    {0x0C, 0x4C, 0x4C, 0x8F, 0x00},  // the keypad's 5 without Num Lock
    {0x70, 0x3B, 0x54, 0x5E, 0x68},  // F1
    {0x71, 0x3C, 0x55, 0x5F, 0x69},  // F2
    {0x72, 0x3D, 0x56, 0x60, 0x6A},  // F3
    {0x73, 0x3E, 0x57, 0x61, 0x6B},  // F4
    {0x74, 0x3F, 0x58, 0x62, 0x6C},  // F5
    {0x75, 0x40, 0x59, 0x63, 0x6D},  // F6
    {0x76, 0x41, 0x5A, 0x64, 0x6E},  // F7
    {0x77, 0x42, 0x5B, 0x65, 0x6F},  // F8
    {0x78, 0x43, 0x5C, 0x66, 0x70},  // F9
    {0x79, 0x44, 0x5D, 0x67, 0x71},  // F10
    {0x7A, 0x85, 0x87, 0x89, 0x8B},  // F11
    {0x7B, 0x86, 0x88, 0x8A, 0x8C},  // F12
};

// On the PC, Alt with the keys 1 to 0, - and = (scan codes 0x02 to 0x0D)
// reports scan codes of its own, from 0x78 up.
constexpr uint8_t FIRST_ALT_DIGIT_KEY = 0x02;
constexpr uint8_t LAST_ALT_DIGIT_KEY = 0x0D;
constexpr uint8_t ALT_DIGIT_OFFSET = 0x76;
constexpr uint8_t SCAN_TAB = 0x0F;

bool isModifierKey(uint16_t virtualKey) {
    for (const uint16_t modifier : MODIFIER_KEYS)
        if (modifier == virtualKey) return true;
    return false;
}

const NamedKey* namedKey(uint16_t virtualKey) {
    for (const NamedKey& named : NAMED_KEYS)
        if (named.virtualKey == virtualKey) return &named;
    return nullptr;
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
        const NamedKey* named = namedKey(event.virtualKey);
        if (named == nullptr) return false;
        const uint8_t code = ctrl    ? named->ctrl
                             : alt   ? named->alt
                             : shift ? named->shift
                                     : named->plain;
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

}  // namespace selfdoc
