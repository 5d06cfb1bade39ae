/*
 * Cuts the first grapheme cluster off a UTF-8 text and measures its cells. Each decoded
 * character's properties go first to the breaker, which says whether a boundary lies before it,
 * and only if the cluster goes on to the width. Both keep state from one code point to the next,
 * so they must be fed in text order, and the width needs a fresh object for each cluster.
 */
#include "text/grapheme_clusters.h"

#include "text/utf8_decode.h"

namespace selfdoc {

namespace {

constexpr char32_t emojiPresentationSelector = 0xFE0F;

bool isControl(GraphemeBreak property) {
    return property == GraphemeBreak::CarriageReturn || property == GraphemeBreak::LineFeed ||
           property == GraphemeBreak::Control;
}

}  // namespace

bool GraphemeBreaker::breaksBefore(const CodePointProperties& next) {
    using enum GraphemeBreak;
    // The rules below test the state as it was before `next`, so it is copied here; the update
    // then comes first, and every return leaves the breaker advanced.
    const bool first = !started_;
    const GraphemeBreak before = previous_;
    const GraphemeBreak after = next.graphemeBreak;
    const EmojiChain chain = chain_;
    const bool oddRegionalIndicators = oddRegionalIndicators_;

    started_ = true;
    previous_ = after;
    if (next.extendedPictographic) {
        chain_ = EmojiChain::Pictographic;
    } else if (chain_ == EmojiChain::Pictographic && after == ZWJ) {
        chain_ = EmojiChain::Joined;
    } else if (!(chain_ == EmojiChain::Pictographic && after == Extend)) {
        // An Extend after a pictographic keeps the chain; anything else, a second ZWJ included,
        // ends it.
        chain_ = EmojiChain::None;
    }
    // Four indicators in a row set this to true, false, true, false: the third finds false, so a
    // boundary falls before it and a second flag starts.
    oddRegionalIndicators_ = after == RegionalIndicator && !oddRegionalIndicators;

    if (first) return true;                                           // GB1
    // Must precede the control rule, which would split CR from LF.
    if (before == CarriageReturn && after == LineFeed) return false;  // GB3
    if (isControl(before) || isControl(after)) return true;           // GB4, GB5
    if (before == L && (after == L || after == V || after == LV || after == LVT))
        return false;                                                               // GB6
    if ((before == LV || before == V) && (after == V || after == T)) return false;  // GB7
    if ((before == LVT || before == T) && after == T) return false;                 // GB8
    if (after == Extend || after == ZWJ) return false;                              // GB9
    if (after == SpacingMark) return false;                                         // GB9a
    if (before == Prepend) return false;                                            // GB9b
    // GB11: Joined means the code point before was that ZWJ.
    if (chain == EmojiChain::Joined && next.extendedPictographic) return false;
    if (before == RegionalIndicator && after == RegionalIndicator && oddRegionalIndicators)
        return false;  // GB12, GB13
    return true;       // GB999
}

void ClusterWidth::add(char32_t cp, const CodePointProperties& properties) {
    if (empty_) {
        empty_ = false;
        control_ = isControl(properties.graphemeBreak);
    }
    if (base_ == 0) base_ = properties.width;
    if (cp == emojiPresentationSelector && previousEmoji_) emojiPresentation_ = true;
    if (previousJoiner_ && properties.extendedPictographic) emojiPresentation_ = true;
    // Set after the tests above, which ask about the code point before this one.
    previousEmoji_ = properties.emoji;
    previousJoiner_ = properties.graphemeBreak == GraphemeBreak::ZWJ;
}

uint8_t ClusterWidth::width() const {
    if (emojiPresentation_ || base_ == 2) return 2;
    if (base_ == 1) return 1;
    return empty_ || control_ ? 0 : 1;
}

GraphemeCluster firstGraphemeCluster(const char* text, size_t size) {
    if (size == 0) return {};
    GraphemeBreaker breaker;
    ClusterWidth width;
    size_t length = 0;
    while (length < size) {
        const Utf8Character character = decodeUtf8Character(text + length, size - length);
        if (character.length == 0) {
            if (length == 0) return {1, 1};
            break;
        }
        const CodePointProperties properties = unicodeProperties(character.cp);
        // The breaker is asked first so that it takes in the first code point too; its answer
        // there is true, and the length test keeps that from ending an empty cluster.
        if (breaker.breaksBefore(properties) && length > 0) break;
        width.add(character.cp, properties);
        length += character.length;
    }
    return {length, width.width()};
}

}  // namespace selfdoc
