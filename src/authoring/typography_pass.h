// Applies the near forms of typography.h to a UTF-8 text document: every
// character code page 437 lacks that has a near form is replaced by it,
// and the replacements are tallied for their warnings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "authoring/source_map.h"
#include "authoring/typography.h"
#include "text/utf8_decode.h"

namespace selfdoc {

struct TypographyPass {
    std::string text;  // the document with the near forms in place
    SourceMap map;     // where each character of `text` was in the document
    std::vector<Replacement> replacements;
};

// Lines keep their number: no near form holds a line end. Bytes that are
// not UTF-8 pass as they are, for the conversion to report.
TypographyPass convertTypography(std::string_view document);

// The UTF-8 character at the start of `bytes` (text/utf8_decode.h).
inline Utf8Character decodeCharacter(std::string_view bytes) {
    return decodeUtf8Character(bytes.data(), bytes.size());
}

// One character as the pass takes it: text documents and Markdown alike.
struct PassedCharacter {
    Utf8Character decoded;                 // length 0: a byte that is not UTF-8
    size_t length = 1;                     // the bytes it takes
    std::optional<std::string_view> form;  // its near form, when it is replaced
};

// The character at the start of `bytes`. `afterInvalid`: the character
// before it is a byte that is not UTF-8; a character of nothing is kept
// there, since removing it could join that byte with the bytes after it
// into a character the file does not hold ("\xC3", a soft hyphen, "\xA9"
// would read as é).
PassedCharacter passCharacter(std::string_view bytes, bool afterInvalid);

}  // namespace selfdoc
