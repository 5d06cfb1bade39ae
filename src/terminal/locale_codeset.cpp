#include "terminal/locale_codeset.h"

#include <stdlib.h>

#if defined(__GLIBC__)
#include <langinfo.h>
#include <locale.h>
#endif

namespace selfdoc {
namespace {

char lowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `text` up to `end` (or its NUL) spells "utf8", ignoring case and
// the dashes and underscores people put in.
bool spellsUtf8(const char* text, const char* end) {
    static constexpr char UTF8[] = "utf8";
    size_t matched = 0;
    for (; text != end && *text != 0; ++text) {
        if (*text == '-' || *text == '_') continue;
        if (matched == 4 || lowerCase(*text) != UTF8[matched]) return false;
        ++matched;
    }
    return matched == 4;
}

// The locale in force for the character type, by POSIX's order of the
// variables; an empty one counts as unset.
const char* localeName() {
    static const char* const VARIABLES[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    for (const char* variable : VARIABLES) {
        const char* value = getenv(variable);
        if (value != nullptr && value[0] != 0) return value;
    }
    return "";
}

}  // namespace

NamedCodeset codesetOfLocaleName(const char* name) {
    const char* dot = nullptr;
    const char* at = nullptr;
    for (const char* c = name; *c != 0; ++c) {
        if (*c == '.' && dot == nullptr && at == nullptr) dot = c;
        if (*c == '@' && at == nullptr) at = c;
    }
    if (dot == nullptr || dot + 1 == at || dot[1] == 0) return NamedCodeset::none;
    return spellsUtf8(dot + 1, at) ? NamedCodeset::utf8 : NamedCodeset::other;
}

bool isUtf8CodesetName(const char* codeset) { return spellsUtf8(codeset, nullptr); }

bool terminalTakesUtf8() {
    // A name's code set is what the C library would answer with the locale
    // installed, and it holds without: in an empty root, or with a C
    // library that knows no code set but UTF-8.
    switch (codesetOfLocaleName(localeName())) {
        case NamedCodeset::utf8:
            return true;
        case NamedCodeset::other:
            return false;
        case NamedCodeset::none:
            break;
    }
#if defined(__GLIBC__)
    // "C", "POSIX", "en_US": the locale's data says what code set it has.
    if (setlocale(LC_CTYPE, "") == nullptr) return false;
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && isUtf8CodesetName(codeset);
#else
    // "C", "POSIX", "en_US": musl, which the static viewer links, answers
    // by the name alone; asking it would bring in its locale machinery.
    return muslLocaleTakesUtf8(localeName());
#endif
}

bool muslLocaleTakesUtf8(const char* name) {
    // musl's setlocale refuses a name with a slash or longer than its
    // LOCALE_NAME_MAX (23); its C and POSIX locales have the code set
    // ASCII, every other one UTF-8.
    size_t length = 0;
    for (; name[length] != 0; ++length)
        if (name[length] == '/') return false;
    if (length > 23) return false;
    const auto is = [name](const char* other) {
        size_t i = 0;
        for (; name[i] != 0 && name[i] == other[i]; ++i) {
        }
        return name[i] == other[i];
    };
    return !(length == 0 || is("C") || is("POSIX"));
}

}  // namespace selfdoc
