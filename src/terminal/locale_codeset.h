// Whether the terminal takes UTF-8, as the locale of the environment says.
// A static program in a bare system finds no locale data, so the names in
// LC_ALL, LC_CTYPE and LANG decide where they name a code set.
#pragma once

#include <stdint.h>

namespace selfdoc {

enum class NamedCodeset : uint8_t { none, utf8, other };

// The code set a locale name names: "de_DE.UTF-8@euro" and "C.utf8" UTF-8,
// "en_US.ISO-8859-1" another one, "C", "POSIX" and "en_US" none.
NamedCodeset codesetOfLocaleName(const char* name);

// Whether a code set's name is UTF-8's, in any of its spellings ("UTF-8",
// "utf8").
bool isUtf8CodesetName(const char* codeset);

// Whether the terminal takes UTF-8: the locale name in force (the first set
// of LC_ALL, LC_CTYPE, LANG) when it names a code set, else what the C
// library gives for it (which needs its locale data).
bool terminalTakesUtf8();

// What musl's setlocale(LC_CTYPE, name) and nl_langinfo(CODESET) would say
// of a locale name that names no code set: whether it is UTF-8. The static
// viewer decides by it.
bool muslLocaleTakesUtf8(const char* name);

}  // namespace selfdoc
