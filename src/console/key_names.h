// The keys of a PC keyboard by name, as key scripts and the terminal
// decoder use them: each gives the scan code and character code the BIOS
// reports (US layout for typed characters).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/scan_codes.h"

namespace selfdoc {

// A named key, case-blind: Up Down Left Right Home End PgUp PgDn Ins Del Esc
// Enter Backspace Tab Space F1..F12 Shift+F1..Shift+F10 Ctrl+A..Ctrl+Z
// Alt+A..Alt+Z KP0..KP9 KP. KP- KP+.
std::optional<Key> keyForName(std::string_view name);
// The key that types this ASCII character (0x20 to 0x7E), US layout.
std::optional<Key> keyForCharacter(char character);

// Parses a key script: keys separated by white space, each a name, a single
// character typed as itself, or a double-quoted text typed character by
// character (\" and \\ inside it). On failure answers false with `error`
// naming the token.
bool parseKeyScript(std::string_view script, std::vector<Key>& keys, std::string& error);

}  // namespace selfdoc
