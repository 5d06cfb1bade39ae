// What the viewer needs from a terminal's terminfo entry: its key strings,
// the keypad-transmit strings, whether it erases in the current background
// colour and whether it deletes and inserts characters in a row. Reads ncurses' compiled entries
// itself, into fixed storage.
#pragma once

#include <stddef.h>

#include "terminal/key_decoder.h"

namespace selfdoc {

// The longest keypad string kept; a longer one is taken as absent.
constexpr size_t MAX_KEYPAD_STRING = 32;
// The largest compiled entry ncurses writes (its extended format).
constexpr size_t MAX_TERMINFO_ENTRY = 32768;

struct TerminalDescription {
    bool found = false;
    bool backColourErase = false;                  // terminfo "bce"
    bool shiftCharacters = false;                  // "dch" and "ich" as CSI n P and CSI n @
    char keypadTransmit[MAX_KEYPAD_STRING + 1]{};  // "smkx": keys send the strings below
    char keypadLocal[MAX_KEYPAD_STRING + 1]{};     // "rmkx"
    KeySequence keys[MAX_TERMINAL_KEYS];
    size_t keyCount = 0;
};

// Parses a compiled terminfo entry (the legacy 16-bit or the 32-bit number
// format). False when the bytes are no such entry.
bool parseTerminfo(const char* file, size_t size, TerminalDescription& description);

// Folder names in fixed room, each NUL-terminated; one that does not fit
// is left out.
class PathList {
public:
    static constexpr size_t ROOM = 4096;
    static constexpr size_t MAX_PATHS = 32;

    // Adds `length` bytes of `text` followed by `suffix`.
    void add(const char* text, size_t length, const char* suffix = "");
    void add(const char* text);
    size_t size() const { return count_; }
    const char* operator[](size_t index) const { return room_ + starts_[index]; }

private:
    char room_[ROOM];
    size_t starts_[MAX_PATHS];
    size_t used_ = 0;
    size_t count_ = 0;
};

// The places ncurses looks for a compiled entry, in its order: $TERMINFO,
// ~/.terminfo, the directories of $TERMINFO_DIRS, /etc/terminfo,
// /lib/terminfo, /usr/share/terminfo.
void terminfoDirectories(PathList& directories);

// Finds and parses the entry of `name` in `directories`; false (and
// `description` not found) when there is none. A terminal without an entry
// still shifts characters when its name is one of the families known to
// (xterm, screen, tmux, linux, rxvt, VTE and the like): a static program
// may run where no terminfo is installed.
bool loadTerminalDescription(const char* name, const PathList& directories,
                             TerminalDescription& description);

}  // namespace selfdoc
