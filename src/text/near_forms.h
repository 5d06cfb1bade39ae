// The characters writers paste from word processors and the web that code
// page 437 lacks (dashes, curly quotes, the ellipsis, the euro sign, check
// marks, Unicode spaces, soft hyphens ...), each with the near form a
// document shows instead: a table that needs no library, for the authoring
// tool's typography pass and the front program's plain-text view alike.
#pragma once

namespace selfdoc {

struct NearFormRange {
    char32_t first;    // the first character of a range
    char32_t last;     // its last, the same for one character
    const char* form;  // UTF-8, every character of it in code page 437
};

// clang-format off
inline constexpr NearFormRange NEAR_FORMS[] = {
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
// clang-format on

// The near form of `cp` (empty for a character that shows as nothing, such
// as a soft hyphen), or nullptr when the table has none. Characters code
// page 437 has are not in the table.
constexpr const char* nearFormOf(char32_t cp) {
    for (const NearFormRange& entry : NEAR_FORMS)
        if (cp >= entry.first && cp <= entry.last) return entry.form;
    return nullptr;
}

}  // namespace selfdoc
