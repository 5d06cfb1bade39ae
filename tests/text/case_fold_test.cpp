// Simple case folding against CaseFolding.txt for every code point, and the
// folds a reader searching in their own language relies on.
#include "text/case_fold.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "text/unicode_data_files.h"

namespace selfdoc {
namespace {

// The C and S lines of CaseFolding.txt.
std::map<char32_t, char32_t> simpleFolds() {
    const std::string path = testing::unicodeDataPath("CaseFolding.txt");
    std::ifstream in(path);
    // A failed open does not stop the function: the loop reads nothing, the size check below fails
    // as well, and the caller gets an empty map.
    EXPECT_TRUE(in) << "cannot read " << path;
    std::map<char32_t, char32_t> folds;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string code, status, mapping;
        // Splitting at ';' keeps the blank after each separator, so the status is compared as "
        // C", while stoul skips the blank before the mapping. "0041; C; 0061; # ..." gives
        // folds[0x41] = 0x61.
        std::getline(fields, code, ';');
        std::getline(fields, status, ';');
        std::getline(fields, mapping, ';');
        // F lines may map to several code points, which one char32_t cannot hold. A T line would
        // overwrite the C entry of the same code point: 0x49 would then expect 0x131 instead of
        // 0x69.
        if (status == " C" || status == " S")
            folds[static_cast<char32_t>(std::stoul(code, nullptr, 16))] =
                static_cast<char32_t>(std::stoul(mapping, nullptr, 16));
    }
    // A code point without an entry is expected to fold to itself, so a truncated file would
    // otherwise show up as misleading mismatches in the fold.
    EXPECT_GT(folds.size(), 1000u) << path << " seems cut short";
    return folds;
}

TEST(CaseFold, EveryCodePointFoldsAsCaseFoldingTxtSays) {
    const std::map<char32_t, char32_t> folds = simpleFolds();
    int wrong = 0;
    // Stops after ten mismatches, so that a broken table does not flood the log with a failure per
    // code point.
    for (char32_t cp = 0; cp < testing::codeSpace && wrong < 10; ++cp) {
        const auto fold = folds.find(cp);
        const char32_t expected = fold == folds.end() ? cp : fold->second;
        EXPECT_EQ(simpleCaseFold(cp), expected) << testing::codePointName(cp);
        wrong += simpleCaseFold(cp) == expected ? 0 : 1;
    }
}

struct Fold {
    char32_t from;
    char32_t to;
    const char* what;
};

// These expectations do not depend on the data file. Rows that map to themselves catch folding too
// much, and 0x03C2 and 0x03C3 together check that a fold's result folds no further.
const Fold FOLDS[] = {
    {U'A', U'a', "Latin A"},
    {U'z', U'z', "lower case stays"},
    {U'@', U'@', "no case"},
    {0x00C4, 0x00E4, "Ä to ä"},
    {0x00E4, 0x00E4, "ä stays"},
    {0x03A3, 0x03C3, "Σ to σ"},
    {0x03C2, 0x03C3, "final ς to σ"},
    {0x03C3, 0x03C3, "σ stays"},
    {0x0391, 0x03B1, "Greek Α to α"},
    {0x0414, 0x0434, "Cyrillic Д to д"},
    {0x0401, 0x0451, "Cyrillic Ё to ё"},
    {0x0490, 0x0491, "Ukrainian Ґ to ґ"},
    {0x00DF, 0x00DF, "ß is not folded to ss (full folding only)"},
    {0x1E9E, 0x00DF, "capital ẞ to ß (status S)"},
    {0x0049, 0x0069, "I to i, not to the Turkic dotless ı (status T)"},
    {0x0130, 0x0130, "İ stays: it folds only fully (i and a dot) or for Turkic"},
    {0x0131, 0x0131, "dotless ı stays"},
    {0x212A, 0x006B, "Kelvin sign to k"},
    {0x1E9B, 0x1E61, "long s with dot to s with dot"},
    {0x0100, 0x0101, "Latin Extended-A pairs: Ā to ā"},
    {0x0101, 0x0101, "ā stays"},
    {0x13F8, 0x13F0, "Cherokee small to capital"},
    {0xAB70, 0x13A0, "Cherokee small a to capital"},
    {0x10400, 0x10428, "Deseret, beyond the first plane"},
    {0x1E900, 0x1E922, "Adlam"},
    {0x1F600, 0x1F600, "emoji has no case"},
    {0x110000, 0x110000, "beyond the code space, unchanged"},
};

TEST(CaseFold, FoldsOfEachScript) {
    for (const Fold& fold : FOLDS)
        EXPECT_EQ(simpleCaseFold(fold.from), fold.to)
            << testing::codePointName(fold.from) << " " << fold.what;
}

}  // namespace
}  // namespace selfdoc
