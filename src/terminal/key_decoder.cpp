#include "terminal/key_decoder.h"

#include <string.h>

#include "console/scan_codes.h"
#include "text/cp437_glyphs.h"

namespace selfdoc {
namespace {

constexpr uint8_t ESC = 0x1B;

constexpr Key ESC_KEY{SCAN_ESC, 0x1B};
constexpr Key ENTER_KEY{SCAN_ENTER, 0x0D};
constexpr Key BACKSPACE_KEY{SCAN_BACKSPACE, 0x08};
constexpr Key TAB_KEY{SCAN_TAB, 0x09};
constexpr Key SHIFT_TAB_KEY{SCAN_TAB, 0x00};
constexpr Key ALT_BACKSPACE_KEY{SCAN_BACKSPACE, 0x00};

// The keys that terminals send as sequences, with the PC scan code of each
// alone and with Shift, Ctrl or Alt held (0: the PC has no such key).
enum NamedKey : uint8_t {
    UP,
    DOWN,
    LEFT,
    RIGHT,
    HOME,
    END,
    PGUP,
    PGDN,
    INS,
    DEL,
    BEGIN,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    NAMED_KEY_COUNT
};

constexpr ModifiedScanCodes SCAN_CODES[NAMED_KEY_COUNT] = {
    UP_SCANS,
    DOWN_SCANS,
    LEFT_SCANS,
    RIGHT_SCANS,
    HOME_SCANS,
    END_SCANS,
    PGUP_SCANS,
    PGDN_SCANS,
    INS_SCANS,
    DEL_SCANS,
    KEYPAD_5_SCANS,
    functionKeyScans(1),
    functionKeyScans(2),
    functionKeyScans(3),
    functionKeyScans(4),
    functionKeyScans(5),
    functionKeyScans(6),
    functionKeyScans(7),
    functionKeyScans(8),
    functionKeyScans(9),
    functionKeyScans(10),
    functionKeyScans(11),
    functionKeyScans(12),
};

// The key `named` with the xterm modifier parameter `modifier` (1 none,
// then 1 + a sum of 1 Shift, 2 Alt, 4 Ctrl, 8 Meta). Ctrl wins over Alt,
// Alt (or Meta) over Shift.
bool modifiedKey(NamedKey named, int modifier, Key& key) {
    if (modifier < 1 || modifier > 16) return false;
    const int bits = modifier - 1;
    const uint8_t scan = SCAN_CODES[named].with(bits & 1, bits & 4, bits & 10);
    if (scan == 0) return false;
    key = Key{scan, 0};
    return true;
}

// "CSI n ~" keys: n from 1 to 34. rxvt and the Linux console send the
// shifted function keys as n = 25 to 34 (Shift+F1 and F2 coincide with F11
// and F12 there, which are taken as F11 and F12).
bool tildeKey(int number, int modifier, Key& key) {
    struct Entry {
        int number;
        NamedKey named;
        bool shifted;
    };
    static constexpr Entry ENTRIES[] = {
        {1, HOME, false}, {2, INS, false},  {3, DEL, false},  {4, END, false},  {5, PGUP, false},
        {6, PGDN, false}, {7, HOME, false}, {8, END, false},  {11, F1, false},  {12, F2, false},
        {13, F3, false},  {14, F4, false},  {15, F5, false},  {17, F6, false},  {18, F7, false},
        {19, F8, false},  {20, F9, false},  {21, F10, false}, {23, F11, false}, {24, F12, false},
        {25, F3, true},   {26, F4, true},   {28, F5, true},   {29, F6, true},   {31, F7, true},
        {32, F8, true},   {33, F9, true},   {34, F10, true},
    };
    for (const Entry& entry : ENTRIES) {
        if (entry.number != number) continue;
        if (entry.shifted) return modifier == 1 && modifiedKey(entry.named, 2, key);
        return modifiedKey(entry.named, modifier, key);
    }
    return false;
}

// Keys named by the final letter of "CSI [1;m] X" or "SS3 [[1;]m] X".
bool letterKey(char final, bool ss3, int modifier, Key& key) {
    switch (final) {
        case 'A':
            return modifiedKey(UP, modifier, key);
        case 'B':
            return modifiedKey(DOWN, modifier, key);
        case 'C':
            return modifiedKey(RIGHT, modifier, key);
        case 'D':
            return modifiedKey(LEFT, modifier, key);
        case 'H':
            return modifiedKey(HOME, modifier, key);
        case 'F':
            return modifiedKey(END, modifier, key);
        case 'E':
        case 'G':
            return modifiedKey(BEGIN, modifier, key);  // keypad 5 (G: Linux console)
        case 'P':
            return modifiedKey(F1, modifier, key);
        case 'Q':
            return modifiedKey(F2, modifier, key);
        case 'R':
            return modifiedKey(F3, modifier, key);
        case 'S':
            return modifiedKey(F4, modifier, key);
        case 'Z':
            if (ss3 || modifier != 1) return false;
            key = SHIFT_TAB_KEY;  // back tab
            return true;
        default:
            break;
    }
    // rxvt: Shift+arrows as CSI a-d, Ctrl+arrows as SS3 a-d.
    if (final >= 'a' && final <= 'd' && modifier == 1) {
        static constexpr NamedKey ARROWS[4] = {UP, DOWN, RIGHT, LEFT};
        return modifiedKey(ARROWS[final - 'a'], ss3 ? 5 : 2, key);
    }
    if (!ss3 || modifier != 1) return false;
    // The keypad in application mode: SS3 M is its Enter, SS3 j to y its
    // signs and digits (with Num Lock on, a PC keypad types them).
    if (final == 'M') {
        key = ENTER_KEY;
        return true;
    }
    static constexpr char KEYPAD[] = "*+,-./0123456789";
    if (final >= 'j' && final <= 'y') {
        const char c = KEYPAD[final - 'j'];
        if (c >= '0' && c <= '9') {
            key = Key{KEYPAD_DIGIT_SCAN[c - '0'], static_cast<uint8_t>(c)};
            return true;
        }
        static constexpr uint8_t SIGN_SCAN[6] = {SCAN_KEYPAD_STAR, SCAN_KEYPAD_PLUS,
                                                 SCAN_DEL,         SCAN_KEYPAD_MINUS,
                                                 SCAN_DEL,         scanCodeForCharacter('/')};
        key = Key{SIGN_SCAN[final - 'j'], static_cast<uint8_t>(c)};
        return true;
    }
    return false;
}

// The mouse buttons whose reports are keys: the wheel's two, each a step
// of WHEEL_STEP_KEYS arrow keys. Their codes are the button number of a
// report with the modifier bits cleared.
struct WheelButton {
    int button;
    NamedKey named;
};
constexpr WheelButton WHEEL_BUTTONS[] = {{64, UP}, {65, DOWN}};
constexpr int MOUSE_MODIFIER_BITS = 4 | 8 | 16;  // Shift, Meta, Ctrl
// CSI M, then a button, a column and a row byte, each 32 more than its value.
constexpr size_t X10_REPORT_LENGTH = 6;
constexpr int X10_OFFSET = 32;

// Appends the keys of a press of mouse button `button`: the wheel's, or none.
void pushMouseKeys(int button, KeyQueue& keys) {
    for (const WheelButton& wheel : WHEEL_BUTTONS) {
        Key key{};
        if ((button & ~MOUSE_MODIFIER_BITS) != wheel.button || !modifiedKey(wheel.named, 1, key))
            continue;
        for (int i = 0; i < WHEEL_STEP_KEYS; ++i) keys.push(key);
    }
}

// An SGR mouse report (mode 1006): CSI < button ; column ; row, then M for
// a press or m for a release; answers the button and which of the two.
bool sgrMouseReport(const char* sequence, size_t length, int& button, bool& press) {
    if (length < 4 || sequence[0] != ESC || sequence[1] != '[' || sequence[2] != '<') return false;
    const char final = sequence[length - 1];
    if (final != 'M' && final != 'm') return false;
    int separators = 0;
    int digits = 0;
    button = 0;
    for (size_t i = 3; i + 1 < length; ++i) {
        const char c = sequence[i];
        if (c == ';') {
            ++separators;
        } else if (c >= '0' && c <= '9') {
            if (separators == 0 && ++digits <= 4) button = button * 10 + (c - '0');
        } else {
            return false;
        }
    }
    press = final == 'M';
    return separators == 2 && digits >= 1 && digits <= 4;
}

}  // namespace

bool byteKey(uint8_t byte, Key& key) {
    if (byte >= 0x20 && byte <= 0x7E) {
        key = Key{scanCodeForCharacter(static_cast<char>(byte)), byte};
        return true;
    }
    switch (byte) {
        case 0x0D:
            key = ENTER_KEY;
            return true;
        case 0x09:
            key = TAB_KEY;
            return true;
        case 0x08:
        case 0x7F:
            key = BACKSPACE_KEY;
            return true;
        case 0x00:  // Ctrl+@ (Ctrl+2)
            key = Key{scanCodeForCharacter('2'), 0x00};
            return true;
        case 0x1C:  // Ctrl+Backslash
            key = Key{scanCodeForCharacter('\\'), 0x1C};
            return true;
        case 0x1D:  // Ctrl+]
            key = Key{scanCodeForCharacter(']'), 0x1D};
            return true;
        case 0x1E:  // Ctrl+^ (Ctrl+6)
            key = Key{scanCodeForCharacter('6'), 0x1E};
            return true;
        case 0x1F:  // Ctrl+_ (Ctrl+-)
            key = Key{scanCodeForCharacter('-'), 0x1F};
            return true;
        default:
            break;
    }
    if (byte >= 0x01 && byte <= 0x1A) {
        key = Key{scanCodeForCharacter(static_cast<char>('a' + byte - 1)), byte};
        return true;
    }
    return false;
}

bool builtInKey(const char* sequence, size_t length, Key& key) {
    if (length < 3 || sequence[0] != ESC) return false;
    const bool ss3 = sequence[1] == 'O';
    if (!ss3 && sequence[1] != '[') return false;
    // The Linux console's F1 to F5: CSI [ A to CSI [ E.
    if (!ss3 && sequence[2] == '[') {
        if (length != 4 || sequence[3] < 'A' || sequence[3] > 'E') return false;
        return modifiedKey(static_cast<NamedKey>(F1 + (sequence[3] - 'A')), 1, key);
    }
    const char final = sequence[length - 1];
    const char* const body = sequence + 2;
    const size_t bodyLength = length - 3;
    int parameters[2] = {0, 0};
    int count = bodyLength == 0 ? 0 : 1;
    for (size_t i = 0; i < bodyLength; ++i) {
        const char c = body[i];
        if (c == ';') {
            if (++count > 2) return false;
        } else if (c >= '0' && c <= '9') {
            int& value = parameters[count - 1];
            if (value > 999) return false;
            value = value * 10 + (c - '0');
        } else {
            return false;  // private markers, intermediates: no key of ours
        }
    }
    if (final == '~' || final == '$' || final == '^' || final == '@') {
        if (ss3 || count == 0) return false;
        int modifier = count == 2 ? parameters[1] : 1;
        if (final != '~') {
            if (count != 1) return false;
            modifier = final == '$' ? 2 : final == '^' ? 5 : 6;  // rxvt: Shift, Ctrl, both
        }
        return tildeKey(parameters[0], modifier, key);
    }
    if (final < 0x40 || final > 0x7E) return false;
    // CSI 1;m X, and the older SS3 m X of xterm and SS3 1;m X of VTE.
    int modifier = 1;
    if (count == 2) {
        if (parameters[0] > 1) return false;
        modifier = parameters[1];
    } else if (count == 1) {
        modifier = parameters[0] == 0 ? 1 : parameters[0];
    }
    return letterKey(final, ss3, modifier, key);
}

KeyDecoder::KeyDecoder(const KeySequence* terminalKeys, size_t count, bool utf8) : utf8_(utf8) {
    for (size_t i = 0; i < count && terminalKeyCount_ < MAX_TERMINAL_KEYS; ++i)
        terminalKeys_[terminalKeyCount_++] = terminalKeys[i];
}

void KeyDecoder::feed(const char* bytes, size_t length, KeyQueue& keys) {
    for (size_t i = 0; i < length; ++i) feed(static_cast<uint8_t>(bytes[i]), keys);
}

void KeyDecoder::drop() {
    heldLength_ = 0;
    state_ = State::ground;
}

// Keeps one more byte of the sequence begun, while there is room.
void KeyDecoder::hold(uint8_t byte) {
    if (heldLength_ < sizeof held_) held_[heldLength_++] = static_cast<char>(byte);
}

bool KeyDecoder::terminalKey(Key& key) const {
    for (size_t i = 0; i < terminalKeyCount_; ++i) {
        const KeySequence& sequence = terminalKeys_[i];
        if (strlen(sequence.bytes) == heldLength_ &&
            memcmp(sequence.bytes, held_, heldLength_) == 0) {
            key = sequence.key;
            return true;
        }
    }
    return false;
}

// A longer sequence than MAX_KEY_SEQUENCE is dropped whole, a mouse report
// too.
void KeyDecoder::finishSequence(KeyQueue& keys) {
    Key key{};
    int button = 0;
    bool press = false;
    if (heldLength_ <= MAX_KEY_SEQUENCE) {
        if (terminalKey(key) || builtInKey(held_, heldLength_, key))
            keys.push(key);
        else if (sgrMouseReport(held_, heldLength_, button, press) && press)
            pushMouseKeys(button, keys);
    }
    drop();
}

// The three bytes after CSI M of a mouse report of mode 1000 alone, which
// a terminal without mode 1006 sends: none is a control byte, so one cuts
// the report off and is taken on its own.
void KeyDecoder::x10MouseByte(uint8_t byte, KeyQueue& keys) {
    if (byte < X10_OFFSET) {
        drop();
        ground(byte, keys);
        return;
    }
    hold(byte);
    if (heldLength_ < X10_REPORT_LENGTH) return;
    const int button = static_cast<uint8_t>(held_[3]) - X10_OFFSET;
    drop();
    pushMouseKeys(button, keys);
}

void KeyDecoder::ground(uint8_t byte, KeyQueue& keys) {
    if (byte == ESC) {
        heldLength_ = 0;
        hold(ESC);
        state_ = State::escape;
        return;
    }
    if (byte >= 0x80) {
        if (!utf8_) return;
        int length = 0;
        if ((byte & 0xE0) == 0xC0)
            length = 1, utf8Value_ = byte & 0x1F;
        else if ((byte & 0xF0) == 0xE0)
            length = 2, utf8Value_ = byte & 0x0F;
        else if ((byte & 0xF8) == 0xF0)
            length = 3, utf8Value_ = byte & 0x07;
        else
            return;  // a stray continuation byte or no UTF-8 at all
        utf8Remaining_ = length;
        heldLength_ = 0;
        hold(byte);
        state_ = State::utf8;
        return;
    }
    Key key{};
    if (byteKey(byte, key)) keys.push(key);
}

// The byte after an ESC: the start of a CSI or SS3 sequence, Alt with a
// key, or a key of its own after an ESC that was one.
void KeyDecoder::escapeByte(uint8_t byte, KeyQueue& keys) {
    if (byte == '[') {
        hold('[');
        state_ = State::csi;
    } else if (byte == 'O') {
        hold('O');
        state_ = State::ss3;
    } else if (byte == ESC) {
        keys.push(ESC_KEY);  // the first ESC was a key of its own
    } else if (byte >= 0x20 && byte <= 0x7E) {
        drop();
        // Alt+key; Alt with a digit has scan codes of its own on the PC.
        uint8_t scan = scanCodeForCharacter(static_cast<char>(byte));
        if (byte >= '1' && byte <= '9')
            scan = static_cast<uint8_t>(SCAN_ALT_1 + byte - '1');
        else if (byte == '0')
            scan = SCAN_ALT_0;
        keys.push(Key{scan, 0});
    } else if (byte == 0x7F) {
        drop();
        keys.push(ALT_BACKSPACE_KEY);
    } else {
        drop();
        keys.push(ESC_KEY);
        ground(byte, keys);
    }
}

// A byte inside a CSI or SS3 sequence.
void KeyDecoder::sequenceByte(uint8_t byte, KeyQueue& keys) {
    if (state_ == State::csi && heldLength_ == 2 && byte == '[') {
        hold('[');
        state_ = State::linuxFunction;
        return;
    }
    if (byte >= 0x20 && byte <= 0x3F && !(byte == '$' && state_ == State::csi)) {
        if (heldLength_ <= MAX_KEY_SEQUENCE) hold(byte);
        return;  // parameter and intermediate bytes
    }
    if (byte >= 0x40 && byte <= 0x7E) {
        hold(byte);
        Key key{};
        if (state_ == State::csi && heldLength_ == 3 && byte == 'M' && !terminalKey(key)) {
            state_ = State::x10Mouse;  // the report's bytes follow
            return;
        }
        finishSequence(keys);
        return;
    }
    if (byte == '$') {  // rxvt's shifted keys end in "$"
        hold('$');
        finishSequence(keys);
        return;
    }
    // A control byte cuts the sequence off: it is dropped and the byte
    // taken on its own.
    drop();
    ground(byte, keys);
}

// A byte after the lead byte of a UTF-8 character.
void KeyDecoder::utf8Byte(uint8_t byte, KeyQueue& keys) {
    if ((byte & 0xC0) != 0x80) {
        drop();  // a broken character: dropped, the byte taken anew
        ground(byte, keys);
        return;
    }
    utf8Value_ = (utf8Value_ << 6) | (byte & 0x3F);
    if (--utf8Remaining_ > 0) return;
    drop();
    // Characters of the PC's upper half are typed; the others have no key.
    // Only a code point of 16 bits can be one of them.
    if (utf8Value_ <= 0xFFFF) {
        if (const uint8_t character = cp437HighByte(static_cast<char16_t>(utf8Value_)))
            keys.push(Key{0, character});
    }
}

void KeyDecoder::feed(uint8_t byte, KeyQueue& keys) {
    switch (state_) {
        case State::ground:
            ground(byte, keys);
            return;
        case State::escape:
            escapeByte(byte, keys);
            return;
        case State::csi:
        case State::ss3:
            sequenceByte(byte, keys);
            return;
        case State::linuxFunction:
            if (byte >= 0x40 && byte <= 0x7E) {
                hold(byte);
                finishSequence(keys);
                return;
            }
            drop();
            ground(byte, keys);
            return;
        case State::x10Mouse:
            x10MouseByte(byte, keys);
            return;
        case State::utf8:
            utf8Byte(byte, keys);
            return;
    }
}

void KeyDecoder::timeout(KeyQueue& keys) {
    if (state_ == State::escape) {
        keys.push(ESC_KEY);
    } else if ((state_ == State::csi || state_ == State::ss3) && heldLength_ == 2) {
        keys.push(Key{scanCodeForCharacter(held_[1]), 0});  // Alt+[ or Alt+O
    }
    drop();
}

}  // namespace selfdoc
