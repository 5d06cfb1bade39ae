// The Unicode tables that make_unicode_tables.py writes at build time from
// the Unicode Character Database: constant arrays of fixed-width integers,
// which unicode_properties.cpp and case_fold.cpp search. Freestanding.
#pragma once

#include <stdint.h>

namespace selfdoc::unicode_tables {

// The class byte of a code point: its grapheme break property (the
// GraphemeBreak of text/unicode_properties.h) in the low four bits, then
// Extended_Pictographic, Emoji, and its display width (0-2) in the top two.
inline constexpr uint8_t graphemeBreakMask = 0x0F;
inline constexpr uint8_t extendedPictographicBit = 0x10;
inline constexpr uint8_t emojiBit = 0x20;
inline constexpr unsigned widthShift = 6;

// Every code point's class as runs sorted by their first code point: run i
// is (first << 8) | class and covers up to the next run's first. The first
// run starts at U+0000, so every code point is in one.
extern const uint32_t characterRuns[];
extern const uint32_t characterRunCount;

// The Hangul syllables stand in characterRuns as LV; every one from the
// first whose offset from it is not a multiple of the period is LVT.
extern const char32_t hangulSyllableFirst;
extern const char32_t hangulSyllableLast;
extern const uint32_t hangulSyllablePeriod;

// Simple case folding as runs sorted by their first code point:
// `firstCountStride` is (first << 11) | ((count - 1) << 1) | (stride - 1),
// and code points first, first + stride, ... (count of them) fold to
// themselves plus `offset`.
struct CaseFoldRun {
    uint32_t firstCountStride;
    int32_t offset;
};
extern const CaseFoldRun caseFoldRuns[];
extern const uint32_t caseFoldRunCount;

}  // namespace selfdoc::unicode_tables
