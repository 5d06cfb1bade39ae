// Turns the bytes a terminal sends into the keys a PC keyboard reports
// (scan code and character code). A pure unit: bytes and timeout events go
// in, keys come out; it never reads a clock or a file.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace selfdoc {

// A terminal's own byte sequence for a key, as its terminfo entry gives it.
struct KeySequence {
    std::string bytes;
    Key key;
};

class KeyDecoder {
public:
    // `terminalKeys` are matched before the built-in forms, exactly and
    // only when they start with ESC. With `utf8`, bytes from 0x80 up are
    // taken as UTF-8 and typed as their code page 437 character; otherwise
    // they are dropped.
    explicit KeyDecoder(std::vector<KeySequence> terminalKeys = {}, bool utf8 = true);

    // Takes one byte; appends the keys it completes to `keys`.
    void feed(uint8_t byte, std::vector<Key>& keys);
    void feed(std::string_view bytes, std::vector<Key>& keys);
    // No byte came for the Esc timeout while a sequence was begun: a lone
    // ESC is the Esc key, ESC and one character is Alt with that character,
    // anything else begun is dropped.
    void timeout(std::vector<Key>& keys);
    // True while bytes are held that a timeout would decide.
    bool pending() const { return !held_.empty(); }

private:
    enum class State : uint8_t { ground, escape, csi, ss3, linuxFunction, utf8 };

    void ground(uint8_t byte, std::vector<Key>& keys);
    void finishSequence(std::vector<Key>& keys);
    void drop();

    std::vector<KeySequence> terminalKeys_;
    bool utf8_;
    State state_ = State::ground;
    std::string held_;
    int utf8Remaining_ = 0;
    char32_t utf8Value_ = 0;
};

// The key of a complete ESC sequence in the built-in forms of xterm, VTE,
// tmux, screen, rxvt and the Linux console; false for a sequence no key of
// theirs sends (or one no PC key stands for).
bool builtInKey(std::string_view sequence, Key& key);

// The key a single byte outside a sequence stands for: printable ASCII with
// its US-layout scan code, Enter, Tab, Backspace (0x7F and 0x08), Ctrl with
// a letter. False for ESC and bytes from 0x80 up.
bool byteKey(uint8_t byte, Key& key);

}  // namespace selfdoc
