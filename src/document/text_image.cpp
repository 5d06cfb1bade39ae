#include "document/text_image.h"

#include "text/cp437_bytes.h"
#include "text/near_forms.h"
#include "text/utf8_decode.h"

namespace selfdoc {
namespace {

constexpr uint8_t CR_BYTE = 0x0D;
constexpr uint8_t LF_BYTE = 0x0A;

constexpr size_t TEXT_ROOM = TEXT_IMAGE_MAX_TEXT_LENGTH;

// Whether the eight bytes at `bytes` are all ASCII other than LF and CR,
// tested together: the guide's conversion takes 23 us so, 38 a byte at a
// time.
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

}  // namespace

size_t layoutTextImage(const char* text, size_t length, TextImageStorage& storage) {
    const auto* in = reinterpret_cast<const uint8_t*>(text);
    const uint8_t* const end = in + length;
    if (length >= 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF) in += 3;
    uint8_t* const out = storage.image + IMAGE_HEADER_SIZE;
    size_t written = 0;
    uint32_t lines = 0;
    auto put = [&](uint8_t byte) {
        if (written == TEXT_ROOM) return false;
        out[written++] = byte;
        return true;
    };
    auto putForm = [&](const char* form) {
        size_t size = 0;
        while (form[size] != '\0') ++size;
        for (size_t at = 0; at < size;) {
            const Utf8Character c = decodeUtf8Character(form + at, size - at);
            const int stored = c.length == 0 ? -1 : cp437ByteOf(c.cp);
            if (stored < 0 || stored == CR_BYTE || stored == LF_BYTE ||
                !put(static_cast<uint8_t>(stored)))
                return false;
            at += c.length;
        }
        return true;
    };
    while (in < end) {
        // One entry is kept for the end line.
        if (lines + 1 >= TEXT_IMAGE_MAX_LINE_COUNT) return 0;
        storage.lineStarts[lines++] = static_cast<uint32_t>(written);
        const size_t lineStart = written;
        bool ended = false;  // by a line end, not by the end of the text
        while (in < end) {
            // ASCII, most of any document, is stored as it is, a run at a
            // time.
            const uint8_t* run = in;
            while (end - run >= 8 && plainAscii(run)) run += 8;
            while (run < end && *run < 0x80 && *run != LF_BYTE && *run != CR_BYTE) ++run;
            const size_t runLength = static_cast<size_t>(run - in);
            if (runLength > TEXT_ROOM - written) return 0;
            __builtin_memcpy(out + written, in, runLength);
            written += runLength;
            in = run;
            if (in == end) break;
            if (*in == LF_BYTE) {
                ++in;
                ended = true;
                break;
            }
            if (*in == CR_BYTE) {
                if (in + 1 < end && in[1] == LF_BYTE) {
                    in += 2;
                    ended = true;
                    break;
                }
                return 0;
            }
            const Utf8Character c = decodeUtf8Character(reinterpret_cast<const char*>(in),
                                                        static_cast<size_t>(end - in));
            if (c.length == 0) return 0;
            in += c.length;
            const int stored = cp437ByteOf(c.cp);
            if (stored >= 0) {
                if (stored == CR_BYTE || stored == LF_BYTE || !put(static_cast<uint8_t>(stored)))
                    return 0;
                continue;
            }
            // A character code page 437 lacks shows as its near form, as the
            // tool's typography pass writes it.
            const char* form = nearFormOf(c.cp);
            if (form == nullptr || !putForm(form)) return 0;
        }
        // A last line whose characters all show as nothing is no line, as
        // in the tool, which applies the near forms before it splits lines.
        if (!ended && written == lineStart) {
            --lines;
            break;
        }
        if (!put(CR_BYTE) || !put(LF_BYTE)) return 0;
    }
    storage.lineStarts[lines++] = static_cast<uint32_t>(written);
    for (uint16_t i = 0; i < IMAGE_END_LINE_LENGTH; ++i)
        if (!put(static_cast<uint8_t>(IMAGE_END_LINE[i]))) return 0;

    const size_t size = IMAGE_HEADER_SIZE + written + 4 * size_t{lines} + IMAGE_CLOSING_MARK_SIZE;
    for (int i = 0; i < 4; ++i) storage.image[i] = IMAGE_MARK[i];
    writeLittleEndian32(storage.image + 4, IMAGE_FORMAT_VERSION);
    writeLittleEndian32(storage.image + 8, static_cast<uint32_t>(written));
    writeLittleEndian32(storage.image + 12, lines);
    uint8_t* table = out + written;
    for (uint32_t i = 0; i < lines; ++i, table += 4)
        writeLittleEndian32(table, storage.lineStarts[i]);
    for (int i = 0; i < 4; ++i) table[i] = IMAGE_MARK[i];
    return size;
}

}  // namespace selfdoc
