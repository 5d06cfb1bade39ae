#include "authoring/typography.h"

#include <stdio.h>

#include <algorithm>
#include <iterator>

#include "text/cp437.h"

namespace selfdoc {
namespace {

struct NearForm {
    char32_t first;  // the first character of a range
    char32_t last;   // its last, the same for one character
    std::string_view form;
};

constexpr NearForm NEAR_FORMS[] = {
    {0x00A9, 0x00A9, "(c)"},           // ©
    {0x00AD, 0x00AD, ""},              // soft hyphen: only shown where a word is broken
    {0x00AE, 0x00AE, "(R)"},           // ®
    {0x00B3, 0x00B3, "3"},             // ³
    {0x00B9, 0x00B9, "1"},             // ¹
    {0x00BE, 0x00BE, "3/4"},           // ¾
    {0x00D7, 0x00D7, "x"},             // ×
    {0x0152, 0x0152, "OE"},            // Œ
    {0x0153, 0x0153, "oe"},            // œ
    {0x02BC, 0x02BC, "'"},             // ʼ modifier letter apostrophe
    {0x02C6, 0x02C6, "^"},             // ˆ
    {0x02DC, 0x02DC, "~"},             // ˜ small tilde
    {0x2000, 0x200A, " "},             // en quad to hair space, the thin space among them
    {0x200B, 0x200F, ""},              // zero-width space, joiners, direction marks
    {0x2010, 0x2013, "-"},             // hyphen, non-breaking hyphen, figure dash, – en dash
    {0x2014, 0x2015, "--"},            // — em dash, ― horizontal bar
    {0x2018, 0x201B, "'"},             // ‘ ’ ‚ ‛
    {0x201C, 0x201F, "\""},            // “ ” „ ‟
    {0x2020, 0x2021, "+"},             // † ‡
    {0x2023, 0x2023, ">"},             // ‣ triangular bullet
    {0x2024, 0x2024, "."},             // ․ one dot leader
    {0x2025, 0x2025, ".."},            // ‥
    {0x2026, 0x2026, "..."},           // … ellipsis
    {0x2027, 0x2027, "-"},             // ‧ hyphenation point
    {0x2028, 0x2029, " "},             // line and paragraph separators
    {0x202F, 0x202F, " "},             // narrow no-break space
    {0x2030, 0x2030, "o/oo"},          // ‰
    {0x2032, 0x2032, "'"},             // ′ prime
    {0x2033, 0x2033, "\""},            // ″ double prime
    {0x2039, 0x2039, "<"},             // ‹
    {0x203A, 0x203A, ">"},             // ›
    {0x2043, 0x2043, "-"},             // ⁃ hyphen bullet
    {0x2044, 0x2044, "/"},             // ⁄ fraction slash
    {0x205F, 0x205F, " "},             // medium mathematical space
    {0x2060, 0x2060, ""},              // word joiner
    {0x20AC, 0x20AC, "EUR"},           // €
    {0x2122, 0x2122, "(TM)"},          // ™
    {0x21D0, 0x21D0, "<="},            // ⇐
    {0x21D2, 0x21D2, "=>"},            // ⇒
    {0x21D4, 0x21D4, "<=>"},           // ⇔
    {0x2212, 0x2212, "-"},             // − minus sign
    {0x2215, 0x2215, "/"},             // ∕ division slash
    {0x2217, 0x2217, "*"},             // ∗ asterisk operator
    {0x2223, 0x2223, "|"},             // ∣ divides
    {0x223C, 0x223C, "~"},             // ∼ tilde operator
    {0x2260, 0x2260, "!="},            // ≠
    {0x22C5, 0x22C5, "\xC2\xB7"},      // ⋅ dot operator: ·
    {0x2713, 0x2714, "\xE2\x88\x9A"},  // ✓ ✔: √
    {0x2715, 0x2718, "x"},             // ✕ ✖ ✗ ✘
    {0x3000, 0x3000, " "},             // ideographic space
    {0xFB01, 0xFB01, "fi"},            // ﬁ
    {0xFB02, 0xFB02, "fl"},            // ﬂ
    {0xFEFF, 0xFEFF, ""},  // zero-width no-break space: a byte order mark inside the text
};

// The base letter of each of U+00C0 to U+017F, '?' for none: the accented
// letters of Latin-1 and Latin Extended-A.
constexpr std::string_view LATIN_BASES =
    "AAAAAA?CEEEEIIIIDNOOOOO?OUUUUY??"  // U+00C0
    "aaaaaa?ceeeeiiiidnooooo?ouuuuy?y"  // U+00E0
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi??JjKk?LlLlLlLlLlNnNnNnn??OoOoOo??RrRrRr"
    "SsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";  // U+0100 to U+017F

constexpr char32_t LATIN_FIRST = 0x00C0;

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
    if (unicodeToCp437(cp)) return std::nullopt;
    for (const NearForm& entry : NEAR_FORMS)
        if (cp >= entry.first && cp <= entry.last) return entry.form;
    return std::nullopt;
}

std::vector<char32_t> nearestCharacters(char32_t cp) {
    std::vector<char32_t> nearest;
    const char base = baseLetter(cp);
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
    return "character " + codePoint(r.character) + " (" + utf8(r.character) +
           ") has no code page 437 form and is shown as " + quotedForm(form ? *form : "?") +
           (r.count == 1 ? std::string(" (only here)")
                         : " (here first; " + std::to_string(r.count) + " times in the document)");
}

void ReplacementTally::add(char32_t cp, int line, int column) {
    const auto found = std::find_if(replacements_.begin(), replacements_.end(),
                                    [cp](const Replacement& r) { return r.character == cp; });
    if (found != replacements_.end()) {
        ++found->count;
        return;
    }
    replacements_.push_back(Replacement{cp, line, column, 1});
}

}  // namespace selfdoc
