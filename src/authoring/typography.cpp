/*
 * Deals with characters that code page 437 lacks: finds the plain form shown instead, suggests
 * similar letters, counts the replacements and words the message about each. A character the code
 * page has gets no form from nearForm. The tally keeps one entry for each character, which
 * replacementMessage then turns into text.
 */
#include "authoring/typography.h"

#include <stdio.h>

#include <algorithm>
#include <iterator>

#include "text/cp437.h"
#include "text/near_forms.h"

namespace selfdoc {
namespace {

// The base letter of each of U+00C0 to U+017F, '?' for none: the accented
// letters of Latin-1 and Latin Extended-A.
constexpr std::string_view LATIN_BASES =
    "AAAAAA?CEEEEIIIIDNOOOOO?OUUUUY??"  // U+00C0
    "aaaaaa?ceeeeiiiidnooooo?ouuuuy?y"  // U+00E0
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi??JjKk?LlLlLlLlLlNnNnNnn??OoOoOo??RrRrRr"
    "SsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";  // U+0100 to U+017F

constexpr char32_t LATIN_FIRST = 0x00C0;

// U+00E9 is 41 places after U+00C0, and LATIN_BASES holds 'e' there. The '?' for "no base" is also
// what the ASCII question mark gives, so callers must tell the two apart.
char baseLetter(char32_t cp) {
    if (cp < 0x80) return static_cast<char>(cp);
    if (cp < LATIN_FIRST || cp >= LATIN_FIRST + LATIN_BASES.size()) return '?';
    return LATIN_BASES[cp - LATIN_FIRST];
}

std::string codePoint(char32_t cp) {
    char buffer[16];
    snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
    return buffer;
}

std::string utf8(char32_t cp) {
    std::string text;
    appendUtf8(text, cp);
    return text;
}

std::string quotedForm(std::string_view form) {
    if (form.empty()) return "nothing";
    if (form == " ") return "a space";
    return "\"" + std::string(form) + "\"";
}

}  // namespace

std::optional<std::string_view> nearForm(char32_t cp) {
    // No value means there is no form to show, while an empty form means the character is dropped;
    // quotedForm words the latter as "nothing".
    if (unicodeToCp437(cp)) return std::nullopt;
    const char* form = nearFormOf(cp);
    if (form == nullptr) return std::nullopt;
    return std::string_view(form);
}

std::vector<char32_t> nearestCharacters(char32_t cp) {
    std::vector<char32_t> nearest;
    const char base = baseLetter(cp);
    // For U+0113 the base is 'e', which gives U+00E8 to U+00EB in that order and then plain 'e'.
    // Case counts, so no capital is offered for it.
    if (base == '?' || cp < 0x80) return nearest;
    // Code page 437's accented letters with the same base letter, then the
    // base letter itself.
    for (char32_t other = LATIN_FIRST; other < LATIN_FIRST + LATIN_BASES.size(); ++other)
        if (other != cp && baseLetter(other) == base && unicodeToCp437(other))
            nearest.push_back(other);
    nearest.push_back(static_cast<char32_t>(base));
    return nearest;
}

std::string replacementMessage(const Replacement& r) {
    const std::optional<std::string_view> form = nearForm(r.character);
    // A character without a near form is reported as shown by a question mark.
    return "character " + codePoint(r.character) + " (" + utf8(r.character) +
           ") has no code page 437 form and is shown as " + quotedForm(form ? *form : "?") +
           (r.count == 1 ? std::string(" (only here)")
                         : " (here first; " + std::to_string(r.count) + " times in the document)");
}

void ReplacementTally::add(char32_t cp, int line, int column) {
    const auto found = std::find_if(replacements_.begin(), replacements_.end(),
                                    [cp](const Replacement& r) { return r.character == cp; });
    // A repeat only raises the count, so the line and column stay those of the first occurrence
    // and the entries stay in order of first appearance.
    if (found != replacements_.end()) {
        ++found->count;
        return;
    }
    replacements_.push_back(Replacement{cp, line, column, 1});
}

}  // namespace selfdoc
