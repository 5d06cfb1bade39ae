// What the Unicode Character Database says of a code point that laying out
// text needs: its grapheme break property, whether it is an emoji, and how
// many cells of a character screen it takes. The tables are made at build
// time from the Unicode 15.0 data (make_unicode_tables.py). Freestanding.
#pragma once

#include <stdint.h>

namespace selfdoc {

// Grapheme_Cluster_Break, the property the cluster boundary rules of UAX #29
// test (text/grapheme_clusters.h).
enum class GraphemeBreak : uint8_t {
    Other,
    // CR and LF (named in full: markup's CR and LF bytes are in scope too)
    CarriageReturn,
    LineFeed,
    Control,
    Extend,
    ZWJ,
    RegionalIndicator,
    Prepend,
    SpacingMark,
    L,
    V,
    T,
    LV,
    LVT,
};

struct CodePointProperties {
    GraphemeBreak graphemeBreak = GraphemeBreak::Other;
    bool extendedPictographic = false;  // emoji-data.txt's Extended_Pictographic
    bool emoji = false;                 // emoji-data.txt's Emoji
    // The cells the code point takes on its own:
    //   0  a nonspacing or enclosing mark (Mn, Me), a format character (Cf)
    //      but the soft hyphen U+00AD, a control (Cc), a line or paragraph
    //      separator (Zl, Zp), a Hangul medial vowel or final consonant
    //      (Grapheme_Cluster_Break V, T), an unassigned
    //      Default_Ignorable_Code_Point;
    //   2  East_Asian_Width Wide or Fullwidth, or Emoji_Presentation;
    //   1  everything else: Ambiguous is narrow, as terminals outside East
    //      Asian locales show it, and so are unassigned code points outside
    //      the blocks East Asian Width makes wide.
    uint8_t width = 1;
};

// The properties of `cp`; a value above U+10FFFF has those of U+FFFD, the
// replacement character it would be shown as.
CodePointProperties unicodeProperties(char32_t cp);

inline GraphemeBreak graphemeBreakOf(char32_t cp) { return unicodeProperties(cp).graphemeBreak; }
inline uint8_t codePointWidth(char32_t cp) { return unicodeProperties(cp).width; }

}  // namespace selfdoc
