#include "terminal/terminal_modes.h"

#include <string.h>

namespace selfdoc {
namespace {

struct FixedMode {
    TerminalMode mode;
    const char* set;
    const char* reset;
};

// The modes whose bytes are the same on every terminal.
constexpr FixedMode FIXED_MODES[] = {
    {TerminalMode::marginsOff, "\x1b[?7l", "\x1b[?7h"},
    {TerminalMode::wheelReports, "\x1b[?1000h\x1b[?1006h", "\x1b[?1006l\x1b[?1000l"},
};

// Copies `text` into `room` (MAX_MODE_STRING + 1 bytes); a longer one is
// left out whole, as the description leaves out a keypad string too long.
void copy(const char* text, char* room) {
    const size_t length = strlen(text);
    if (length > TerminalModes::MAX_MODE_STRING) return;
    memcpy(room, text, length + 1);
}

}  // namespace

TerminalModes::TerminalModes(const TerminalDescription& description, bool wheel) {
    Pair& keypad = pairs_[static_cast<size_t>(TerminalMode::keypadTransmit)];
    copy(description.keypadTransmit, keypad.set);
    copy(description.keypadLocal, keypad.reset);
    for (const FixedMode& fixed : FIXED_MODES) {
        if (fixed.mode == TerminalMode::wheelReports && !wheel) continue;
        Pair& pair = pairs_[static_cast<size_t>(fixed.mode)];
        copy(fixed.set, pair.set);
        copy(fixed.reset, pair.reset);
    }
}

void TerminalModes::appendSet(ByteSink& out) const {
    for (const Pair& pair : pairs_) out.append(pair.set);
}

void TerminalModes::appendReset(ByteSink& out) const {
    for (size_t i = COUNT; i-- > 0;) out.append(pairs_[i].reset);
}

}  // namespace selfdoc
