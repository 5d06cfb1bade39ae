// The code point tables against the data files they were made from, for
// every code point, and the widths of characters and clusters from the
// scripts and emoji a document may hold.
#include "text/unicode_properties.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "text/grapheme_clusters.h"
#include "text/unicode_data_files.h"

namespace selfdoc {
namespace {

using testing::codeSpace;
using testing::PropertyFile;

// Indexed by the numeric value of GraphemeBreak, so the order here must follow the enum's order.
// The spelling must match the data file's, as the two are compared as strings.
const char* const BREAK_NAMES[] = {
    "Other",   "CR",          "LF", "Control", "Extend", "ZWJ", "Regional_Indicator",
    "Prepend", "SpacingMark", "L",  "V",       "T",      "LV",  "LVT"};

// Reads three properties from two files and compares them with one lookup per code point. "Other"
// has to come from the break file's default line: without it an unlisted code point would read as
// "" and fail the comparison.
TEST(UnicodeProperties, EveryCodePointHasTheDataFilesProperties) {
    const PropertyFile breaks("auxiliary/GraphemeBreakProperty.txt");
    const PropertyFile pictographic("emoji/emoji-data.txt", "Extended_Pictographic");
    const PropertyFile emoji("emoji/emoji-data.txt", "Emoji");
    int wrong = 0;
    // Stops after ten wrong code points, since one slip in the tables could otherwise print a
    // message for a very large part of the 0x110000 values.
    for (char32_t cp = 0; cp < codeSpace && wrong < 10; ++cp) {
        const CodePointProperties properties = unicodeProperties(cp);
        const std::string name = BREAK_NAMES[static_cast<int>(properties.graphemeBreak)];
        // The two binary properties are the property's own name where listed and "" elsewhere, so
        // a non-empty string stands for true.
        const bool right = name == breaks[cp] &&
                           properties.extendedPictographic == !pictographic[cp].empty() &&
                           properties.emoji == !emoji[cp].empty();
        EXPECT_TRUE(right) << testing::codePointName(cp) << ": the tables say " << name
                           << ", pictographic " << properties.extendedPictographic << ", emoji "
                           << properties.emoji << "; the files say " << breaks[cp] << ", '"
                           << pictographic[cp] << "', '" << emoji[cp] << "'";
        wrong += right ? 0 : 1;
    }
}

// The width of every code point by the rule of unicode_properties.h, from
// the files: East_Asian_Width, General_Category, Emoji_Presentation,
// Default_Ignorable_Code_Point and the Hangul jamo's break property.
TEST(UnicodeProperties, EveryCodePointIsAsWideAsTheDataFilesSay) {
    // eastAsian, category and breaks hold a value name for each code point; presentation and
    // ignorable are binary, filled for one property each, and tested by being empty or not.
    const PropertyFile eastAsian("EastAsianWidth.txt");
    const PropertyFile category("extracted/DerivedGeneralCategory.txt");
    const PropertyFile presentation("emoji/emoji-data.txt", "Emoji_Presentation");
    const PropertyFile ignorable("DerivedCoreProperties.txt", "Default_Ignorable_Code_Point");
    const PropertyFile breaks("auxiliary/GraphemeBreakProperty.txt");
    const std::set<std::string> zeroWidth = {"Mn", "Me", "Cf", "Cc", "Zl", "Zp"};
    int wrong = 0;
    for (char32_t cp = 0; cp < codeSpace && wrong < 10; ++cp) {
        int expected = 1;
        // The zero width cases come first and win over the wide ones. U+00AD is a format character
        // (Cf) but is let through and ends at 1. Default ignorable alone is not enough for 0: the
        // code point must also be unassigned (Cn), as U+E0FFF is.
        if ((zeroWidth.count(category[cp]) && cp != 0x00AD) || breaks[cp] == "V" ||
            breaks[cp] == "T" || (!ignorable[cp].empty() && category[cp] == "Cn"))
            expected = 0;
        else if (eastAsian[cp] == "W" || eastAsian[cp] == "F" || !presentation[cp].empty())
            expected = 2;
        EXPECT_EQ(codePointWidth(cp), expected)
            << testing::codePointName(cp) << " (" << category[cp] << ", East_Asian_Width "
            << eastAsian[cp] << ")";
        wrong += codePointWidth(cp) == expected ? 0 : 1;
    }
}

// Tries the first value past the last code point and the largest a char32_t can hold, so a table
// lookup that trusts its argument would be caught at both ends. The expected properties are those
// of a plain narrow character.
TEST(UnicodeProperties, ValuesBeyondTheCodeSpaceAreTheReplacementCharacter) {
    for (const char32_t value : {char32_t{0x110000}, char32_t{0xFFFFFFFF}}) {
        const CodePointProperties properties = unicodeProperties(value);
        EXPECT_EQ(properties.graphemeBreak, GraphemeBreak::Other);
        EXPECT_EQ(properties.width, 1);
        EXPECT_FALSE(properties.emoji);
    }
}

// Characters whose widths a reader would check by eye, one or two from
// each kind the rule distinguishes.
struct CodePointWidth {
    char32_t cp;
    int width;
    // Names the row in a failure message; it plays no part in the comparison.
    const char* what;
};

// These widths are written out by hand, so they also catch an error in the rule that the test
// above computes from the files. Neighbouring rows show where the rule turns: U+1100 has 2 cells
// but U+1161 and U+11A8 have 0, so the widths of a syllable spelt with all three still add up to
// 2.
const CodePointWidth CODE_POINT_WIDTHS[] = {
    {U'A', 1, "Latin capital A"},
    {0x00E4, 1, "ä, precomposed"},
    {0x00B1, 1, "±, East Asian Ambiguous: narrow"},
    {0x03A3, 1, "Greek capital sigma (Ambiguous)"},
    {0x0416, 1, "Cyrillic Ж (Ambiguous)"},
    {0x00AD, 1, "soft hyphen, a format character shown as a hyphen"},
    {0x0301, 0, "combining acute accent (Mn)"},
    {0x20DD, 0, "combining enclosing circle (Me)"},
    {0x0E33, 1, "Thai sara am (Lo, SpacingMark)"},
    {0x0E48, 0, "Thai mai ek (Mn)"},
    {0x0915, 1, "Devanagari ka"},
    {0x093F, 1, "Devanagari vowel sign i (Mc)"},
    {0x094D, 0, "Devanagari virama (Mn)"},
    {0x4E2D, 2, "CJK ideograph 中"},
    {0x3400, 2, "CJK extension A"},
    {0x20000, 2, "CJK extension B, plane 2"},
    {0x2FFFD, 2, "unassigned in plane 2, wide by default"},
    {0x3000, 2, "ideographic space (Fullwidth)"},
    {0xFF21, 2, "fullwidth Ａ"},
    {0xFF71, 1, "halfwidth katakana ｱ"},
    {0x3042, 2, "hiragana あ"},
    {0xAC00, 2, "Hangul syllable 가 (LV)"},
    {0xAC01, 2, "Hangul syllable 각 (LVT)"},
    {0x1100, 2, "Hangul choseong kiyeok (L)"},
    {0x1161, 0, "Hangul jungseong a (V)"},
    {0x11A8, 0, "Hangul jongseong kiyeok (T)"},
    {0x1F600, 2, "grinning face (Emoji_Presentation)"},
    {0x1F3FD, 2, "skin tone modifier"},
    {0x231A, 2, "watch (Wide, Emoji_Presentation)"},
    {0x00A9, 1, "copyright sign: emoji only with U+FE0F"},
    {0x2764, 1, "heavy black heart: emoji only with U+FE0F"},
    {0x1F1EB, 2, "regional indicator F (Emoji_Presentation)"},
    {0xFE0F, 0, "variation selector 16"},
    {0xFE0E, 0, "variation selector 15"},
    {0xE0100, 0, "variation selector 17"},
    {0x200D, 0, "zero width joiner"},
    {0x200B, 0, "zero width space"},
    {0xFEFF, 0, "zero width no-break space"},
    {0xE0067, 0, "tag g of a flag's tag sequence"},
    {0xE0FFF, 0, "unassigned, default ignorable"},
    {0x0009, 0, "tab, a control"},
    {0x2028, 0, "line separator"},
    {0xE000, 1, "private use"},
    {0x0378, 1, "unassigned Greek"},
};

TEST(UnicodeProperties, CodePointWidths) {
    for (const CodePointWidth& test : CODE_POINT_WIDTHS)
        EXPECT_EQ(codePointWidth(test.cp), test.width)
            << testing::codePointName(test.cp) << " " << test.what;
}

// Clusters: one each, with its width in cells.
struct ClusterCase {
    // Turned into UTF-8 by the test before the call, and expected to form exactly one cluster.
    std::vector<char32_t> cps;
    int width;
    const char* what;
};

// A cluster's width is not the sum of its code points: the family has three emoji of 2 cells and
// two joiners of 0, yet takes 2 cells, not 6. A variation selector can change the base, as U+2764
// is 1 alone, 2 with U+FE0F and 1 with U+FE0E. A mark with no base takes 1 cell although
// codePointWidth gives it 0, while a zero width space or a control stays at 0.
const ClusterCase CLUSTERS[] = {
    {{U'e', 0x0301}, 1, "e with a combining acute"},
    {{U'a', 0x0308, 0x0323}, 1, "a with two combining marks"},
    {{0x0E01, 0x0E33}, 1, "Thai ko kai, sara am"},
    {{0x0E01, 0x0E48}, 1, "Thai ko kai, mai ek"},
    {{0x0915, 0x093F}, 1, "Devanagari ki"},
    {{0x0915, 0x094D}, 1, "Devanagari k with virama (Unicode 15.0 ends the cluster after it)"},
    {{0x1100, 0x1161, 0x11A8}, 2, "Hangul syllable of three jamo"},
    {{0xAC00, 0x11A8}, 2, "Hangul LV syllable and a final consonant"},
    {{0x4E2D, 0x0301}, 2, "ideograph with a combining mark"},
    {{0x00A9, 0xFE0F}, 2, "copyright sign asked for as emoji"},
    {{0x2764, 0xFE0F}, 2, "red heart"},
    {{0x2764, 0xFE0E}, 1, "heart asked for as text"},
    {{0x231A, 0xFE0E}, 2, "watch asked for as text stays wide"},
    {{U'#', 0xFE0F, 0x20E3}, 2, "keycap number sign"},
    {{U'a', 0xFE0F}, 1, "U+FE0F after a letter that is no emoji"},
    {{0x1F1EB, 0x1F1F7}, 2, "flag of France"},
    {{0x1F44D, 0x1F3FD}, 2, "thumbs up, medium skin tone"},
    {{0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467}, 2, "family: man, woman, girl"},
    {{0x1F3F3, 0xFE0F, 0x200D, 0x1F308}, 2, "rainbow flag"},
    {{0x2764, 0x200D, 0x1F525}, 2, "heart on fire without U+FE0F, by the joiner"},
    {{0x1F3F4, 0xE0067, 0xE0062, 0xE0065, 0xE006E, 0xE0067, 0xE007F}, 2, "flag of England (tags)"},
    {{0x0600, U'1'}, 1, "Arabic number sign before a digit"},
    {{0x0301}, 1, "combining mark with no base"},
    {{0xFE0F}, 1, "variation selector with no base"},
    {{0x200D}, 1, "joiner with no base"},
    {{0x200B}, 0, "zero width space"},
    {{0x000D, 0x000A}, 0, "CR LF"},
    {{0x0009}, 0, "tab"},
    {{0x1F1EB}, 2, "one regional indicator"},
};

TEST(GraphemeClusters, ClusterWidths) {
    for (const ClusterCase& test : CLUSTERS) {
        const std::string text = testing::utf8(test.cps);
        const GraphemeCluster cluster = firstGraphemeCluster(text.data(), text.size());
        // A length short of the whole text means that a boundary was found inside the sequence,
        // and the width below is then that of the first part.
        EXPECT_EQ(cluster.length, text.size()) << test.what << " is not one cluster";
        EXPECT_EQ(cluster.width, test.width) << test.what;
    }
}

// A line walked a cluster at a time: the bytes and cells of each.
struct Walk {
    const char* what;
    std::string text;
    // Joined together these give text again, and widths holds one number for each of them in the
    // same order.
    std::vector<std::string> clusters;
    std::vector<int> widths;
};

// Builds the rows at run time, because their strings come from utf8(). The family and flag strings
// are shared between the text and the expected clusters, so the two cannot drift apart.
std::vector<Walk> walks() {
    using testing::utf8;
    const std::string family = utf8({0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467});
    const std::string france = utf8({0x1F1EB, 0x1F1F7});
    const std::string germany = utf8({0x1F1E9, 0x1F1EA});
    // Regional indicators pair from the start of the walk: F, R, D gives the flag FR and then D
    // alone, each 2 cells wide. Bytes that are not valid UTF-8 are one cluster each: E4 B8, a
    // three-byte form without its last byte, gives two clusters of 1 cell. The accent after them
    // does not attach to the stray byte and stands as a cluster of its own.
    return {
        {"mixed line",
         "A" + utf8({0x00E4, 0x4E2D}) + family + france + germany + "x",
         {"A", utf8({0x00E4}), utf8({0x4E2D}), family, france, germany, "x"},
         {1, 1, 2, 2, 2, 2, 1}},
        {"three regional indicators pair from the left",
         utf8({0x1F1EB, 0x1F1F7, 0x1F1E9}),
         {france, utf8({0x1F1E9})},
         {2, 2}},
        {"a joiner before a letter joins nothing",
         utf8({0x1F468, 0x200D}) + "b",
         {utf8({0x1F468, 0x200D}), "b"},
         {2, 1}},
        {"Devanagari kssi (no conjunct rule in Unicode 15.0)",
         utf8({0x0915, 0x094D, 0x0937, 0x093F}),
         {utf8({0x0915, 0x094D}), utf8({0x0937, 0x093F})},
         {1, 1}},
        {"a stray byte is a cluster of its own",
         "a\xFF" + utf8({0x0301}) + "b",
         {"a", "\xFF", utf8({0x0301}), "b"},
         {1, 1, 1, 1}},
        {"a cut-off character ends the cluster before it", "e\xCC", {"e", "\xCC"}, {1, 1}},
        {"a cut-off character among combining marks",
         utf8({U'e', 0x0301}) + "\xE4\xB8" + utf8({0x0301}),
         {utf8({U'e', 0x0301}), "\xE4", "\xB8", utf8({0x0301})},
         {1, 1, 1, 1}},
        {"CR LF is one cluster, CR CR two",
         "a\r\n\r\rb",
         {"a", "\r\n", "\r", "\r", "b"},
         {1, 0, 0, 0, 1}},
    };
}

TEST(GraphemeClusters, WalkingALine) {
    for (const Walk& walk : walks()) {
        std::vector<std::string> clusters;
        std::vector<int> widths;
        // Each call starts afresh at the end of the last cluster, with no state carried over, so a
        // wrong length also shifts the clusters after it.
        for (size_t at = 0; at < walk.text.size();) {
            const GraphemeCluster cluster =
                firstGraphemeCluster(walk.text.data() + at, walk.text.size() - at);
            // An assertion that ends the test, since a length of 0 would leave at unchanged and
            // the loop would never finish.
            ASSERT_GT(cluster.length, 0u) << walk.what;
            clusters.push_back(walk.text.substr(at, cluster.length));
            widths.push_back(cluster.width);
            at += cluster.length;
        }
        EXPECT_EQ(clusters, walk.clusters) << walk.what;
        EXPECT_EQ(widths, walk.widths) << walk.what;
    }
}

// Any bytes at all, valid UTF-8 or not, walk to their end a cluster at a
// time, each cluster at most two cells and never reading past the end
// (AddressSanitizer watches a copy of exactly that size).
TEST(GraphemeClusters, AnyBytesWalkToTheirEnd) {
    // Pieces that interact when they meet: a trailing joiner, half a flag, a bare mark, CR and LF
    // that may or may not become neighbours, and two characters cut off before their last bytes.
    const std::string pieces[] = {testing::utf8({0x1F468, 0x200D}),
                                  testing::utf8({0x1F1EB}),
                                  testing::utf8({0x0301}),
                                  testing::utf8({0x1100, 0x1161}),
                                  "\r",
                                  "\n",
                                  "\xE4\xB8",
                                  "\xF0\x9F",
                                  "\xFF",
                                  "a"};
    // A fixed seed makes each run try the same texts, so the round number in a failure is enough
    // to find the text again.
    uint32_t seed = 12345;
    // A linear congruential generator: unsigned arithmetic wraps modulo 2^32, and the comma
    // expression returns the upper 16 bits, because the low bits of such a generator repeat after
    // short periods.
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        // Draws 0 to 11 pieces. With 0 the text is empty, the walk below is not entered and the
        // round passes.
        for (uint32_t count = next() % 12; count > 0; --count)
            text += pieces[next() % std::size(pieces)];
        // A std::string keeps a zero byte after its text, which a read one byte too far would hit
        // unnoticed. The vector has no such byte.
        const std::vector<char> bytes(text.begin(), text.end());
        size_t at = 0;
        while (at < bytes.size()) {
            const GraphemeCluster cluster =
                firstGraphemeCluster(bytes.data() + at, bytes.size() - at);
            ASSERT_GT(cluster.length, 0u) << round;
            // Without this bound at could pass the end, and the unsigned size - at would wrap to a
            // huge length in the next call.
            ASSERT_LE(cluster.length, bytes.size() - at) << round;
            ASSERT_LE(cluster.width, 2) << round;
            at += cluster.length;
        }
    }
}

// Length 0 is the answer for no input; for a non-empty rest the walking tests above insist on at
// least one byte.
TEST(GraphemeClusters, EmptyTextHasNoCluster) {
    const GraphemeCluster cluster = firstGraphemeCluster("", 0);
    EXPECT_EQ(cluster.length, 0u);
    EXPECT_EQ(cluster.width, 0);
}

}  // namespace
}  // namespace selfdoc
