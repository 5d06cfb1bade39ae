// What the viewer needs from a terminal's terminfo entry: its key strings,
// the keypad-transmit strings and whether it erases in the current
// background colour. Reads ncurses' compiled entries itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"

namespace selfdoc {

struct TerminalDescription {
    bool found = false;
    bool backColourErase = false;  // terminfo "bce"
    std::string keypadTransmit;    // "smkx": keys send the strings below
    std::string keypadLocal;       // "rmkx"
    std::vector<KeySequence> keys;
};

// Parses a compiled terminfo entry (the legacy 16-bit or the 32-bit number
// format). False when the bytes are no such entry.
bool parseTerminfo(std::string_view file, TerminalDescription& description);

// The places ncurses looks for a compiled entry, in its order: $TERMINFO,
// ~/.terminfo, the directories of $TERMINFO_DIRS, /etc/terminfo,
// /lib/terminfo, /usr/share/terminfo.
std::vector<std::string> terminfoDirectories();

// Finds and parses the entry of `name` in `directories`; `found` stays
// false when there is none.
TerminalDescription loadTerminalDescription(std::string_view name,
                                            const std::vector<std::string>& directories);

}  // namespace selfdoc
