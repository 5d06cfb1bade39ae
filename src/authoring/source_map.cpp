/*
 * Maps places in output lines to places in source text, kept as one byte string with the offset at
 * which each line starts. Marks arrive through startLine and mark; the newest one is held back as
 * pending and coded by flush when the next mark, line or insertion comes. The first segment of a
 * line is stored whole and the later ones as differences, so a line can be decoded, or moved by
 * insert, without its neighbours. A lookup in find decodes one line from its start through Reader,
 * then adds the pending segment if it belongs there.
 */
#include "authoring/source_map.h"

#include <algorithm>

namespace selfdoc {
namespace {

// Folds the sign into the lowest bit, so that small differences of either sign stay short: 0, -1,
// 1, -2 become 0, 1, 2, 3.
uint64_t zigzag(int64_t value) {
    return (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63);
}

int64_t unzigzag(uint64_t value) {
    return static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1);
}

}  // namespace

// Decodes the segments of one line in order.
class SourceMap::Reader {
public:
    Reader(const uint8_t* at, const uint8_t* end) : at_(at), end_(end) {}

    bool next(Segment& segment) {
        if (at_ == end_) return false;
        if (first_) {
            first_ = false;
            segment.column = static_cast<int>(get());
            segment.place.line = static_cast<int>(get());
            segment.place.column = static_cast<int>(get());
        } else if (*at_ < 0x80) {
            // Undoes the one-byte form of flush: after column 5 at source column 3, the byte 0x19
            // gives an advance of 2 and a difference of 1, hence column 7 at source column 6.
            const uint8_t packed = *at_++;
            const int advance = (packed >> 4) + 1;
            segment.column = previous_.column + advance;
            segment.place.line = previous_.place.line;
            segment.place.column = previous_.place.column + advance + (packed & 0x0F) - 8;
        } else {
            // Steps over the 0x80 that announces the long form; the three numbers follow it.
            ++at_;
            const int advance = static_cast<int>(get());
            segment.column = previous_.column + advance;
            segment.place.line = previous_.place.line + static_cast<int>(get());
            segment.place.column = previous_.place.column + advance + static_cast<int>(get());
        }
        previous_ = segment;
        return true;
    }

private:
    // Reads one number as put wrote it, lowest seven bits first, up to a byte without the high bit
    // or the end of the line's bytes.
    int64_t get() {
        uint64_t value = 0;
        for (int shift = 0; at_ != end_; shift += 7) {
            const uint8_t byte = *at_++;
            value |= static_cast<uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) break;
        }
        return unzigzag(value);
    }

    const uint8_t* at_;
    const uint8_t* end_;
    bool first_ = true;
    Segment previous_{};
};

// Seven bits to a byte, with the high bit set on all but the last: 100 folds to 200 and is written
// as 0xC8 0x01.
void SourceMap::put(int64_t value) {
    uint64_t coded = zigzag(value);
    while (coded >= 0x80) {
        bytes_.push_back(static_cast<uint8_t>(coded | 0x80));
        coded >>= 7;
    }
    bytes_.push_back(static_cast<uint8_t>(coded));
}

// Codes the pending segment: the first of a line as it is, the others as
// the differences from the one before, its source column from where one
// for one would have taken it. The usual one, a few columns on from the
// one before on the same source line (a colour code, the character after
// it), takes one byte: the columns on less one, and the difference + 8.
void SourceMap::flush() {
    if (!hasPending_) return;
    hasPending_ = false;
    const Segment& s = pending_;
    if (!lineHasSegment_) {
        put(s.column);
        put(s.place.line);
        put(s.place.column);
    } else {
        const int64_t advance = static_cast<int64_t>(s.column) - last_.column;
        const int64_t lines = static_cast<int64_t>(s.place.line) - last_.place.line;
        const int64_t shift = static_cast<int64_t>(s.place.column) - last_.place.column - advance;
        // Within these limits the byte is at most 0x7F, which keeps it distinct from the 0x80 that
        // opens the long form.
        if (lines == 0 && advance >= 1 && advance <= 8 && shift >= -8 && shift <= 7) {
            bytes_.push_back(static_cast<uint8_t>((advance - 1) << 4 | (shift + 8)));
        } else {
            bytes_.push_back(0x80);
            put(advance);
            put(lines);
            put(shift);
        }
    }
    last_ = s;
    lineHasSegment_ = true;
}

void SourceMap::startLine() {
    // The pending segment belongs to the line before, so its bytes must be written before the new
    // start is taken.
    flush();
    lineStarts_.push_back(static_cast<uint32_t>(bytes_.size()));
    lineHasSegment_ = false;
}

void SourceMap::mark(int column, SourcePlace place) {
    if (lineStarts_.empty()) startLine();
    // A second mark at the same column replaces the first, which is possible only because that one
    // is not yet coded.
    if (hasPending_ && pending_.column == column) {
        pending_.place = place;
        return;
    }
    flush();
    pending_ = Segment{column, place};
    hasPending_ = true;
}

size_t SourceMap::lineEnd(size_t index) const {
    return index + 1 < lineStarts_.size() ? lineStarts_[index + 1] : bytes_.size();
}

bool SourceMap::lineEmpty(size_t index) const {
    // The last line may have its only segment still pending, with no bytes to show for it.
    if (index + 1 == lineStarts_.size() && hasPending_) return false;
    return lineStarts_[index] == lineEnd(index);
}

SourcePlace SourceMap::find(int line, int column) const {
    if (lineStarts_.empty() || line <= 0) return SourcePlace{line, column};
    // A line past the map, or one with no segment, is placed by the last
    // line before it that has one.
    size_t index = static_cast<size_t>(line) - 1;
    if (index >= lineStarts_.size()) index = lineStarts_.size() - 1;
    while (index > 0 && lineEmpty(index)) --index;
    if (lineEmpty(index)) return SourcePlace{line, column};
    const uint8_t* base = bytes_.data();
    Reader reader(base + lineStarts_[index], base + lineEnd(index));
    const bool withPending = index + 1 == lineStarts_.size() && hasPending_;
    Segment segment{};
    bool pendingTaken = false;
    // Gives the coded segments, then the pending one once; find is const and so cannot flush it.
    auto nextOnce = [&](Segment& out) {
        if (reader.next(out)) return true;
        if (!withPending || pendingTaken) return false;
        pendingTaken = true;
        out = pending_;
        return true;
    };
    nextOnce(segment);
    const Segment front = segment;
    // On a line borrowed from further up the column means nothing, so the place of its first
    // segment stands.
    if (column <= 0 || index + 1 != static_cast<size_t>(line))
        return SourcePlace{front.place.line, column <= 0 ? 0 : front.place.column};
    Segment found = front;
    do {
        // The last segment at or before the column wins; a column ahead of them all keeps the
        // first, with no offset added below.
        if (segment.column <= column) found = segment;
    } while (nextOnce(segment));
    // A source column of 0 is passed on as it is, without counting on from it.
    if (found.place.column == 0) return found.place;
    const int offset = column >= found.column ? column - found.column : 0;
    return SourcePlace{found.place.line, found.place.column + offset};
}

void SourceMap::insert(size_t index, SourceMap&& lines) {
    flush();
    lines.flush();
    index = std::min(index, lineStarts_.size());
    const size_t at = index < lineStarts_.size() ? lineStarts_[index] : bytes_.size();
    const bool appended = index == lineStarts_.size();
    const uint32_t moved = static_cast<uint32_t>(lines.bytes_.size());
    // `at` is read before this loop, which moves the very offset it came from.
    for (size_t i = index; i < lineStarts_.size(); ++i) lineStarts_[i] += moved;
    for (uint32_t& start : lines.lineStarts_) start += static_cast<uint32_t>(at);
    bytes_.insert(bytes_.begin() + static_cast<long>(at), lines.bytes_.begin(), lines.bytes_.end());
    lineStarts_.insert(lineStarts_.begin() + static_cast<long>(index), lines.lineStarts_.begin(),
                       lines.lineStarts_.end());
    // Appended, later marks go on the last line inserted.
    if (appended && !lines.lineStarts_.empty()) {
        lineHasSegment_ = lines.lineHasSegment_;
        last_ = lines.last_;
    }
}

}  // namespace selfdoc
