// Turns the bytes a terminal sends into the keys a PC keyboard reports
// (scan code and character code). A pure unit: bytes and timeout events go
// in, keys come out; it never reads a clock or a file. Fixed storage only.
//
// Mouse reports (modes 1000 and 1006: CSI < b ; x ; y M or m, and the older
// CSI M b x y) are keys only for the wheel: one step up is WHEEL_STEP_KEYS
// Up keys, one step down as many Down keys, as terminals and pagers
// scroll. Every other report (presses, releases, motion, other buttons)
// is swallowed whole.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "console/console.h"
#include "console/fixed_queue.h"

namespace selfdoc {

// A sequence longer than this is no key; the rest of it is still consumed.
constexpr size_t MAX_KEY_SEQUENCE = 32;
// The terminal's own sequences a decoder keeps; terminfo names 25 keys.
constexpr size_t MAX_TERMINAL_KEYS = 32;
// The arrow keys one step of the mouse wheel stands for.
constexpr int WHEEL_STEP_KEYS = 3;

// A terminal's own byte sequence for a key, as its terminfo entry gives it.
struct KeySequence {
    char bytes[MAX_KEY_SEQUENCE + 1];  // NUL-terminated
    Key key;
};

// Keys decoded and not yet taken, oldest first. It holds what one read of
// 256 bytes can make (two keys a byte at most); a key beyond its room is
// dropped.
using KeyQueue = FixedQueue<Key, 512>;

class KeyDecoder {
public:
    // `terminalKeys` are matched before the built-in forms, exactly and
    // only when they start with ESC; beyond MAX_TERMINAL_KEYS they are left
    // out. With `utf8`, bytes from 0x80 up are taken as UTF-8 and typed as
    // their code page 437 character; otherwise they are dropped.
    explicit KeyDecoder(const KeySequence* terminalKeys = nullptr, size_t count = 0,
                        bool utf8 = true);

    // Takes one byte; appends the keys it completes to `keys`.
    void feed(uint8_t byte, KeyQueue& keys);
    void feed(const char* bytes, size_t length, KeyQueue& keys);
    // No byte came for the Esc timeout while a sequence was begun: a lone
    // ESC is the Esc key, ESC and one character is Alt with that character,
    // anything else begun is dropped.
    void timeout(KeyQueue& keys);
    // True while bytes are held that a timeout would decide.
    bool pending() const { return heldLength_ != 0; }

private:
    enum class State : uint8_t { ground, escape, csi, ss3, linuxFunction, x10Mouse, utf8 };

    void ground(uint8_t byte, KeyQueue& keys);
    void hold(uint8_t byte);
    void finishSequence(KeyQueue& keys);
    // The key of the terminal's own string equal to the held sequence.
    bool terminalKey(Key& key) const;
    void x10MouseByte(uint8_t byte, KeyQueue& keys);
    void escapeByte(uint8_t byte, KeyQueue& keys);
    void sequenceByte(uint8_t byte, KeyQueue& keys);
    void utf8Byte(uint8_t byte, KeyQueue& keys);
    void drop();

    KeySequence terminalKeys_[MAX_TERMINAL_KEYS];
    size_t terminalKeyCount_ = 0;
    bool utf8_;
    State state_ = State::ground;
    // The sequence begun: room for the longest key and its final byte,
    // so that a longer one is known as too long.
    char held_[MAX_KEY_SEQUENCE + 2];
    size_t heldLength_ = 0;
    int utf8Remaining_ = 0;
    char32_t utf8Value_ = 0;
};

// The key of a complete ESC sequence in the built-in forms of xterm, VTE,
// tmux, screen, rxvt and the Linux console; false for a sequence no key of
// theirs sends (or one no PC key stands for).
bool builtInKey(const char* sequence, size_t length, Key& key);

// The key a single byte outside a sequence stands for: printable ASCII with
// its US-layout scan code, Enter, Tab, Backspace (0x7F and 0x08), Ctrl with
// a letter. False for ESC and bytes from 0x80 up.
bool byteKey(uint8_t byte, Key& key);

}  // namespace selfdoc
