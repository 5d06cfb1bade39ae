#include "document/text_image.h"

#include "text/utf8_decode.h"

namespace selfdoc {
namespace {

constexpr uint8_t CR_BYTE = 0x0D;
constexpr uint8_t LF_BYTE = 0x0A;

constexpr size_t TEXT_ROOM = TEXT_IMAGE_MAX_TEXT_LENGTH;

// Whether the eight bytes at `bytes` are all ASCII other than LF and CR,
// tested together rather than a byte at a time: most of a document is
// such runs (bench/stubs times the front's first screen).
bool plainAscii(const uint8_t* bytes) {
    uint64_t word;
    __builtin_memcpy(&word, bytes, sizeof word);
    constexpr uint64_t ONES = 0x0101010101010101u;
    constexpr uint64_t HIGH = 0x8080808080808080u;
    // A byte of `x` is zero where (x - 1) & ~x sets its high bit.
    auto hasZeroByte = [](uint64_t x) { return ((x - ONES) & ~x & HIGH) != 0; };
    return (word & HIGH) == 0 && !hasZeroByte(word ^ (ONES * LF_BYTE)) &&
           !hasZeroByte(word ^ (ONES * CR_BYTE));
}

// The text of the image as it is laid out, right after its header.
class ImageText {
public:
    explicit ImageText(uint8_t* out) : out_(out) {}
    size_t written() const { return written_; }

    bool put(uint8_t byte) {
        if (written_ == TEXT_ROOM) return false;
        out_[written_++] = byte;
        return true;
    }

    bool putRun(const uint8_t* bytes, size_t length) {
        if (length > TEXT_ROOM - written_) return false;
        __builtin_memcpy(out_ + written_, bytes, length);
        written_ += length;
        return true;
    }

private:
    uint8_t* out_;
    size_t written_ = 0;
};

// Closes the text with the end line and writes the header, the line table
// of `lines` lines and the closing mark behind it (docs/image.md); answers
// the image's length, or 0 when the text does not fit.
size_t finishImage(ImageText& text, uint32_t lines, TextImageStorage& storage) {
    for (uint16_t i = 0; i < IMAGE_END_LINE_LENGTH; ++i)
        if (!text.put(static_cast<uint8_t>(IMAGE_END_LINE[i]))) return 0;
    const size_t written = text.written();
    const size_t size = IMAGE_HEADER_SIZE + written + 4 * size_t{lines} + IMAGE_CLOSING_MARK_SIZE;
    for (int i = 0; i < 4; ++i) storage.image[i] = IMAGE_MARK[i];
    writeLittleEndian32(storage.image + 4, IMAGE_FORMAT_VERSION);
    writeLittleEndian32(storage.image + 8, static_cast<uint32_t>(written));
    writeLittleEndian32(storage.image + 12, lines);
    uint8_t* table = storage.image + IMAGE_HEADER_SIZE + written;
    for (uint32_t i = 0; i < lines; ++i, table += 4)
        writeLittleEndian32(table, storage.lineStarts[i]);
    for (int i = 0; i < 4; ++i) table[i] = IMAGE_MARK[i];
    return size;
}

}  // namespace

size_t layoutTextImage(const char* text, size_t length, TextImageStorage& storage) {
    const auto* in = reinterpret_cast<const uint8_t*>(text);
    const uint8_t* const end = in + length;
    if (length >= 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF) in += 3;
    ImageText out(storage.image + IMAGE_HEADER_SIZE);
    uint32_t lines = 0;
    while (in < end) {
        // One entry is kept for the end line.
        if (lines + 1 >= TEXT_IMAGE_MAX_LINE_COUNT) return 0;
        storage.lineStarts[lines++] = static_cast<uint32_t>(out.written());
        while (in < end) {
            // ASCII, most of any document, is stored as it is, a run at a
            // time.
            const uint8_t* run = in;
            while (end - run >= 8 && plainAscii(run)) run += 8;
            while (run < end && *run < 0x80 && *run != LF_BYTE && *run != CR_BYTE) ++run;
            if (!out.putRun(in, static_cast<size_t>(run - in))) return 0;
            in = run;
            if (in == end) break;
            if (*in == LF_BYTE) {
                ++in;
                break;
            }
            if (*in == CR_BYTE) {
                if (in + 1 < end && in[1] == LF_BYTE) {
                    in += 2;
                    break;
                }
                return 0;
            }
            // Any other character is stored as it is written.
            const Utf8Character c = decodeUtf8Character(reinterpret_cast<const char*>(in),
                                                        static_cast<size_t>(end - in));
            if (c.length == 0 || !out.putRun(in, c.length)) return 0;
            in += c.length;
        }
        if (!out.put(CR_BYTE) || !out.put(LF_BYTE)) return 0;
    }
    storage.lineStarts[lines++] = static_cast<uint32_t>(out.written());
    return finishImage(out, lines, storage);
}

}  // namespace selfdoc
