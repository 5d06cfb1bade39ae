// The characters writers paste from word processors and the web that code
// page 437 lacks (dashes, curly quotes, the ellipsis, the euro sign, check
// marks, Unicode spaces, soft hyphens ...), each with the near form in code
// page 437 that a document shows instead; and, for a character with no such
// form, the code page 437 characters nearest to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selfdoc {

// The text that stands for `cp` (UTF-8, every character of it in code page
// 437; empty for a character that shows as nothing, such as a soft hyphen),
// or nothing when code page 437 has `cp` itself or `cp` has no near form.
std::optional<std::string_view> nearForm(char32_t cp);

// The code page 437 characters nearest to `cp`, a character with neither a
// code page 437 form nor a near one: the same letter with or without another
// accent ("ö", "o" for "ő"). Empty when there are none.
std::vector<char32_t> nearestCharacters(char32_t cp);

// The near forms applied to a UTF-8 text, with a count of each character
// replaced, for one warning a character.
struct Replacement {
    char32_t character = 0;
    int line = 0;    // 1-based line of its first place
    int column = 0;  // 1-based character column of its first place
    size_t count = 0;
};

// One warning for a replaced character: what it is, what it became, where
// it is first and how often it occurs.
std::string replacementMessage(const Replacement& replacement);

// Keeps one Replacement a character, in the order they first occur.
class ReplacementTally {
public:
    void add(char32_t cp, int line, int column);
    const std::vector<Replacement>& replacements() const { return replacements_; }

private:
    std::vector<Replacement> replacements_;
};

}  // namespace selfdoc
