// The PC keys of Windows console key events: the fields of the events as
// Windows (and wine, under tmux) reports them, and the scan code and
// character the PC BIOS gives for the same keystroke.
#include "windows/windows_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace selfdoc {
namespace {

constexpr uint32_t NONE = 0;
constexpr uint32_t SHIFT = CONSOLE_SHIFT;
constexpr uint32_t CTRL = CONSOLE_LEFT_CTRL;
constexpr uint32_t ALT = CONSOLE_LEFT_ALT;
constexpr uint32_t ALT_GR = CONSOLE_RIGHT_ALT | CONSOLE_LEFT_CTRL;
constexpr uint32_t ENHANCED = 0x0100;  // ENHANCED_KEY: the grey keys

struct KeyCase {
    const char* what;
    ConsoleKeyEvent event;
    Key key;
};

const KeyCase KEY_CASES[] = {
    // The viewer's command keys.
    {"Esc", {0x1B, 0x01, 0x1B, NONE}, {0x01, 0x1B}},
    {"Esc as wine reports it", {0x1B, 0x01, 0, NONE}, {0x01, 0x1B}},
    {"Up", {0x26, 0x48, 0, ENHANCED}, {0x48, 0x00}},
    {"Down", {0x28, 0x50, 0, ENHANCED}, {0x50, 0x00}},
    {"Left", {0x25, 0x4B, 0, ENHANCED}, {0x4B, 0x00}},
    {"Right", {0x27, 0x4D, 0, ENHANCED}, {0x4D, 0x00}},
    {"PgUp", {0x21, 0x49, 0, ENHANCED}, {0x49, 0x00}},
    {"PgDn", {0x22, 0x51, 0, ENHANCED}, {0x51, 0x00}},
    {"Home", {0x24, 0x47, 0, ENHANCED}, {0x47, 0x00}},
    {"End", {0x23, 0x4F, 0, ENHANCED}, {0x4F, 0x00}},
    {"F1", {0x70, 0x3B, 0, NONE}, {0x3B, 0x00}},
    {"F10", {0x79, 0x44, 0, NONE}, {0x44, 0x00}},
    {"f", {0x46, 0x21, 'f', NONE}, {0x21, 'f'}},
    {"T", {0x54, 0x14, 'T', SHIFT}, {0x14, 'T'}},
    // The field editor's keys.
    {"Enter", {0x0D, 0x1C, 0x0D, NONE}, {0x1C, 0x0D}},
    {"keypad Enter", {0x0D, 0x1C, 0x0D, ENHANCED}, {0x1C, 0x0D}},
    {"Backspace", {0x08, 0x0E, 0x08, NONE}, {0x0E, 0x08}},
    {"Del", {0x2E, 0x53, 0, ENHANCED}, {0x53, 0x00}},
    {"Ins", {0x2D, 0x52, 0, ENHANCED}, {0x52, 0x00}},
    {"Tab", {0x09, 0x0F, 0x09, NONE}, {0x0F, 0x09}},
    {"Shift+Tab", {0x09, 0x0F, 0x09, SHIFT}, {0x0F, 0x00}},
    {"Space", {0x20, 0x39, ' ', NONE}, {0x39, ' '}},
    // Held with Shift, Ctrl or Alt: the PC's scan codes of the combination.
    {"Shift+F1", {0x70, 0x3B, 0, SHIFT}, {0x54, 0x00}},
    {"Ctrl+F1", {0x70, 0x3B, 0, CTRL}, {0x5E, 0x00}},
    {"Alt+F1", {0x70, 0x3B, 0, ALT}, {0x68, 0x00}},
    {"F11", {0x7A, 0x57, 0, NONE}, {0x85, 0x00}},
    {"Ctrl+Down", {0x28, 0x50, 0, CTRL | ENHANCED}, {0x91, 0x00}},
    {"Ctrl+Alt+Down: Ctrl wins", {0x28, 0x50, 0, CTRL | ALT | ENHANCED}, {0x91, 0x00}},
    {"Alt+Shift+Up: Alt wins", {0x26, 0x48, 0, ALT | SHIFT | ENHANCED}, {0x98, 0x00}},
    {"Shift+Down is Down", {0x28, 0x50, 0, SHIFT | ENHANCED}, {0x50, 0x00}},
    {"Ctrl+a", {0x41, 0x1E, 0x01, CTRL}, {0x1E, 0x01}},
    {"Alt+a", {0x41, 0x1E, 'a', ALT}, {0x1E, 0x00}},
    {"Alt+1", {0x31, 0x02, '1', ALT}, {0x78, 0x00}},
    {"Alt+0", {0x30, 0x0B, '0', ALT}, {0x81, 0x00}},
    {"Alt+=", {0xBB, 0x0D, '=', ALT}, {0x83, 0x00}},
    {"AltGr+q types @", {0x51, 0x10, '@', ALT_GR}, {0x10, '@'}},
    // The keypad: without Num Lock its keys move, with it they type.
    {"keypad 8, no Num Lock", {0x26, 0x48, 0, NONE}, {0x48, 0x00}},
    {"keypad 5, no Num Lock", {0x0C, 0x4C, 0, NONE}, {0x4C, 0x00}},
    {"keypad 8 with Num Lock", {0x68, 0x48, '8', NONE}, {0x00, '8'}},
    {"keypad . with Num Lock", {0x6E, 0x53, '.', NONE}, {0x00, '.'}},
    // Characters beyond ASCII become their code page 437 byte.
    {"e acute", {0x00, 0x00, 0x00E9, NONE}, {0x00, 0x82}},
    {"e acute from its key", {0xDE, 0x28, 0x00E9, NONE}, {0x28, 0x82}},
    {"pound sign", {0x33, 0x04, 0x00A3, SHIFT}, {0x04, 0x9C}},
    {"shade", {0x00, 0x00, 0x2592, NONE}, {0x00, 0xB1}},
};

TEST(WindowsKeys, KeyEventsAreThePcKeysOfTheSameKeystroke) {
    for (const KeyCase& c : KEY_CASES) {
        Key key{0xEE, 0xEE};
        ASSERT_TRUE(pcKeyOf(c.event, key)) << c.what;
        EXPECT_EQ(key.scanCode, c.key.scanCode) << c.what;
        EXPECT_EQ(key.character, c.key.character) << c.what;
    }
}

struct IgnoredCase {
    const char* what;
    ConsoleKeyEvent event;
};

const IgnoredCase IGNORED_CASES[] = {
    {"Shift alone", {0x10, 0x2A, 0, SHIFT}},
    {"Ctrl alone", {0x11, 0x1D, 0, CTRL}},
    {"Alt alone", {0x12, 0x38, 0, ALT}},
    {"right Ctrl alone", {0xA3, 0x1D, 0, CONSOLE_RIGHT_CTRL | ENHANCED}},
    {"Caps Lock", {0x14, 0x3A, 0, NONE}},
    {"Num Lock", {0x90, 0x45, 0, ENHANCED}},
    {"left Windows key", {0x5B, 0x5B, 0, ENHANCED}},
    {"menu key", {0x5D, 0x5D, 0, ENHANCED}},
    {"Alt+keypad 5: no PC key", {0x0C, 0x4C, 0, ALT}},
    {"Ctrl+1: no character, no PC key", {0x31, 0x02, 0, CTRL}},
    {"a character code page 437 lacks", {0x00, 0x00, 0x20AC, NONE}},
    {"half of a surrogate pair", {0x00, 0x00, 0xD83D, NONE}},
    {"Alt with a character but no key", {0x00, 0x00, 'x', ALT}},
};

TEST(WindowsKeys, EventsThePcKeyboardReportsNoKeyForAreLeftOut) {
    for (const IgnoredCase& c : IGNORED_CASES) {
        Key key{0xEE, 0xEE};
        EXPECT_FALSE(pcKeyOf(c.event, key)) << c.what;
    }
}

// Turns of the wheel, one after another from nothing pending: the high
// word of dwButtonState, and the Up or Down keys each gives.
struct WheelTurn {
    int16_t delta;
    uint8_t scanCode;  // when count > 0
    uint16_t count;
};

struct WheelCase {
    const char* what;
    std::vector<WheelTurn> turns;
};

TEST(WheelKeys, GiveThreeLinesAStepTheWayTheWheelTurns) {
    const std::vector<WheelCase> cases = {
        {"a step forward", {{120, 0x48, 3}}},
        {"a step back", {{-120, 0x50, 3}}},
        {"two steps at once", {{240, 0x48, 6}, {-360, 0x50, 9}}},
        {"parts of a step add up",
         {{40, 0, 0}, {40, 0, 0}, {40, 0x48, 3}, {-60, 0, 0}, {-60, 0x50, 3}}},
        {"a turn back drops the part pending", {{100, 0, 0}, {-100, 0, 0}, {-20, 0x50, 3}}},
        {"a step and a part", {{-180, 0x50, 3}, {-60, 0x50, 3}}},
    };
    for (const WheelCase& c : cases) {
        int pending = 0;
        for (size_t i = 0; i < c.turns.size(); ++i) {
            const WheelTurn& turn = c.turns[i];
            // The low word (buttons held) must not matter.
            const uint32_t state =
                static_cast<uint32_t>(static_cast<uint16_t>(turn.delta)) << 16 | 0x0001;
            Key key{};
            EXPECT_EQ(wheelKeys(state, pending, key), turn.count) << c.what << ", turn " << i;
            if (turn.count == 0) continue;
            EXPECT_EQ(key.scanCode, turn.scanCode) << c.what << ", turn " << i;
            EXPECT_EQ(key.character, 0) << c.what << ", turn " << i;
        }
    }
}

}  // namespace
}  // namespace selfdoc
