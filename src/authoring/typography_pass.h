// Applies the near forms of typography.h to a UTF-8 text document: every
// character code page 437 lacks that has a near form is replaced by it,
// and the replacements are tallied for their warnings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "authoring/source_map.h"
#include "authoring/typography.h"

namespace selfdoc {

struct TypographyPass {
    std::string text;  // the document with the near forms in place
    SourceMap map;     // where each character of `text` was in the document
    std::vector<Replacement> replacements;
};

// Lines keep their number: no near form holds a line end. Bytes that are
// not UTF-8 pass as they are, for the conversion to report.
TypographyPass convertTypography(std::string_view document);

// The length of the UTF-8 character at the start of `bytes` and its code
// point, or a length of 0 when the bytes there are not UTF-8.
struct Utf8Character {
    char32_t cp = 0;
    size_t length = 0;
};
Utf8Character decodeCharacter(std::string_view bytes);

}  // namespace selfdoc
