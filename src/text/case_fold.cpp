/*
 * Finds by binary search the one run that could hold the code point, then checks that the run
 * really reaches it before adding the run's offset.
 */
#include "text/case_fold.h"

#include <stdint.h>

#include "text/unicode_tables.h"

namespace selfdoc {

char32_t simpleCaseFold(char32_t cp) {
    using unicode_tables::caseFoldRuns;
    constexpr char32_t lastCodePoint = 0x10FFFF;
    // A code point takes 21 bits, so shifted left by 11 it just fills the 32-bit key; larger
    // values must leave first.
    if (cp > lastCodePoint || unicode_tables::caseFoldRunCount == 0) return cp;
    // The last run whose first code point is not above `cp`.
    const uint32_t key = (static_cast<uint32_t>(cp) << 11) | 0x7FFu;
    if (caseFoldRuns[0].firstCountStride > key) return cp;
    uint32_t low = 0;
    uint32_t high = unicode_tables::caseFoldRunCount;
    while (high - low > 1) {
        const uint32_t middle = low + (high - low) / 2;
        if (caseFoldRuns[middle].firstCountStride <= key) {
            low = middle;
        } else {
            high = middle;
        }
    }
    const uint32_t run = caseFoldRuns[low].firstCountStride;
    const uint32_t distance = static_cast<uint32_t>(cp) - (run >> 11);
    const uint32_t stride = (run & 1u) + 1;
    const uint32_t count = ((run >> 1) & 0x3FFu) + 1;
    // At stride 2 only every second code point folds: distance 3 leaves remainder 1, so `cp` is
    // returned unchanged.
    if (distance % stride != 0 || distance / stride >= count) return cp;
    return static_cast<char32_t>(static_cast<int32_t>(cp) + caseFoldRuns[low].offset);
}

}  // namespace selfdoc
