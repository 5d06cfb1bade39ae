/*
 * Finds a code point's class byte by binary search over sorted runs and unpacks it into its
 * properties, telling the two kinds of Hangul syllable apart by arithmetic.
 */
#include "text/unicode_properties.h"

#include "text/unicode_tables.h"

namespace selfdoc {

namespace {

constexpr char32_t lastCodePoint = 0x10FFFF;
constexpr char32_t replacementCharacter = 0xFFFD;

// The class byte of the run holding `cp`: the last run whose first code
// point is not above `cp`.
uint8_t characterClass(char32_t cp) {
    using unicode_tables::characterRuns;
    // The low byte is all ones so that a run starting exactly at `cp` is not above the key,
    // whatever its class: U+0041 gives 0x41FF.
    const uint32_t key = (static_cast<uint32_t>(cp) << 8) | 0xFFu;
    uint32_t low = 0;
    uint32_t high = unicode_tables::characterRunCount;
    // Run `low` never starts above `cp`, from the outset because the first run starts at U+0000.
    while (high - low > 1) {
        const uint32_t middle = low + (high - low) / 2;
        if (characterRuns[middle] <= key) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return static_cast<uint8_t>(characterRuns[low] & 0xFFu);
}

}  // namespace

CodePointProperties unicodeProperties(char32_t cp) {
    // Done before the search, as the shift by 8 there would drop the top bits of a value above
    // 0xFFFFFF.
    if (cp > lastCodePoint) cp = replacementCharacter;
    const uint8_t bits = characterClass(cp);
    CodePointProperties properties;
    properties.graphemeBreak = static_cast<GraphemeBreak>(bits & unicode_tables::graphemeBreakMask);
    if (properties.graphemeBreak == GraphemeBreak::LV &&
        cp >= unicode_tables::hangulSyllableFirst && cp <= unicode_tables::hangulSyllableLast &&
        (cp - unicode_tables::hangulSyllableFirst) % unicode_tables::hangulSyllablePeriod != 0)
        properties.graphemeBreak = GraphemeBreak::LVT;
    properties.extendedPictographic = (bits & unicode_tables::extendedPictographicBit) != 0;
    properties.emoji = (bits & unicode_tables::emojiBit) != 0;
    properties.width = static_cast<uint8_t>(bits >> unicode_tables::widthShift);
    return properties;
}

}  // namespace selfdoc
