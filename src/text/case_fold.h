// Unicode simple case folding, by which a search finds text whatever its
// case: each code point to one code point (CaseFolding.txt, statuses C and
// S). Freestanding.
#pragma once

namespace selfdoc {

// The simple case folding of `cp`: A-Z to a-z, Ä to ä, Σ and ς to σ, Д to
// д, K (the Kelvin sign) to k, ẞ to ß. What takes more than one code point
// (ß to ss, ŉ to ʼn: status F) is not folded, nor is the Turkic dotted and
// dotless I (status T): İ and ı stay themselves and I folds to i. Cherokee
// folds to its capitals, as CaseFolding.txt says. Any other value,
// including one that is not a code point, is returned as it is.
char32_t simpleCaseFold(char32_t cp);

}  // namespace selfdoc
