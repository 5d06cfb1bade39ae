// Grapheme clusters, what a reader takes for one character: a base with its
// combining marks, variation selectors and joiners, a Hangul syllable of
// jamo, an emoji ZWJ sequence, a flag of two regional indicators. Their
// boundaries follow the rules of UAX #29 as of Unicode 15.0 (GB1-GB13 and
// GB999), and a cluster takes one cell of a character screen or two.
// Nothing here allocates; freestanding.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "text/unicode_properties.h"

namespace selfdoc {

// The boundary rules over code points fed one at a time, in order: what a
// caller walking a line keeps between them.
class GraphemeBreaker {
public:
    // Whether a cluster boundary lies before the code point `next` is of,
    // after the code points fed so far; then takes it as fed. The first
    // code point always starts a cluster (GB1); the end of the text always
    // ends one (GB2), which is the caller's to know.
    bool breaksBefore(const CodePointProperties& next);
    bool breaksBefore(char32_t cp) { return breaksBefore(unicodeProperties(cp)); }

private:
    // Where the code points fed so far stand in GB11's
    // Extended_Pictographic Extend* ZWJ.
    enum class EmojiChain : uint8_t { None, Pictographic, Joined };

    bool started_ = false;
    GraphemeBreak previous_ = GraphemeBreak::Other;
    EmojiChain chain_ = EmojiChain::None;
    bool oddRegionalIndicators_ = false;  // the last run of regional indicators is odd
};

// The cells a cluster takes, from its code points fed in order:
//   2  if its base (its first code point of nonzero width) is 2 wide, or it
//      holds U+FE0F right after a code point with the Emoji property (an
//      emoji asked for in emoji presentation: ©️, ❤️, #️⃣), or a ZWJ joins an
//      Extended_Pictographic to it (an emoji ZWJ sequence: 👩‍🔬, 🏳️‍🌈). A
//      flag is two regional indicators, each 2 wide on its own
//      (Emoji_Presentation), so its base makes it 2;
//   1  if its base is 1 wide, or it has no base but is not a control: a
//      combining mark, joiner or selector with nothing before it to join
//      (at the start of a line) takes a cell of its own to be seen in;
//   0  a control (CR, LF, Control: also U+200B and the other format
//      characters that break clusters), which shows no glyph.
// U+FE0E (text presentation) does not narrow a wide base: East Asian Width
// makes it wide, and terminals draw it so.
class ClusterWidth {
public:
    void add(char32_t cp, const CodePointProperties& properties);
    uint8_t width() const;

private:
    bool empty_ = true;
    bool control_ = false;  // the first code point is CR, LF or Control
    bool emojiPresentation_ = false;
    bool previousEmoji_ = false;
    bool previousJoiner_ = false;
    uint8_t base_ = 0;  // the width of the base; 0 until one comes
};

struct GraphemeCluster {
    size_t length = 0;  // in bytes
    uint8_t width = 0;  // in cells
};

// The cluster at the start of the UTF-8 text `text` of `size` bytes (0
// bytes long only when `size` is 0). A byte that does not start a UTF-8
// character there (text/utf8_decode.h) is a cluster of its own, one cell
// wide, as the replacement character it shows as; one further on ends the
// cluster before it. A caller walks a line by stepping on by each length.
GraphemeCluster firstGraphemeCluster(const char* text, size_t size);

}  // namespace selfdoc
