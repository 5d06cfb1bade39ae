#include "authoring/image_writer.h"

#include <stdio.h>
#include <string.h>

#include "authoring/typography.h"
#include "document/document_name.h"
#include "document/little_endian.h"
#include "text/cp437.h"
#include "text/cp437_bytes.h"
#include "text/number_text.h"
#include "text/utf8_decode.h"

namespace selfdoc {
namespace {

constexpr uint8_t CR_BYTE = 0x0D;
constexpr uint8_t LF_BYTE = 0x0A;
constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

std::string codePoint(char32_t cp) {
    char buffer[16];
    snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
    return buffer;
}

// "U+4E2D (中)"; control characters are named by number only.
std::string describeCharacter(char32_t cp) {
    std::string text = codePoint(cp);
    if (cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0)) {
        text += " (";
        appendUtf8(text, cp);
        text += ")";
    }
    return text;
}

// Why `cp` cannot be stored, and what to write instead: the nearest code
// page 437 characters, when there are some.
std::string noFormMessage(char32_t cp) {
    std::string message = "character " + describeCharacter(cp) + " has no code page 437 form";
    const std::vector<char32_t> nearest = nearestCharacters(cp);
    if (nearest.empty()) return message + " nor a near one; write it in words or leave it out";
    message += "; the nearest code page 437 characters are ";
    for (size_t i = 0; i < nearest.size(); ++i) {
        if (i > 0) message += i + 1 == nearest.size() ? " or " : ", ";
        appendUtf8(message, nearest[i]);
    }
    return message + ": write one of them";
}

// What a document too large for an image can do.
const std::string SPLIT_ADVICE = "split it into two documents";

const std::string LONE_CR_MESSAGE =
    "a lone CR (0x0D) is not a line end; lines end with LF or CR LF";

struct Decoded {
    char32_t cp = 0;
    // Bytes used; on an error, the bytes the error takes (the lead byte and
    // the continuation bytes that follow it), so that decoding can go on
    // after them.
    size_t length = 0;
    std::optional<std::string> error;
};

// Why the bytes at `bytes`, which `c` decoded, are not UTF-8.
std::string invalidUtf8Message(std::string_view bytes, const Utf8Character& c) {
    const auto lead = static_cast<uint8_t>(bytes[0]);
    switch (c.error) {
        case Utf8Error::strayContinuation:
            return "invalid UTF-8 byte " + hexByte(lead) +
                   ": a continuation byte with no lead byte";
        case Utf8Error::noSequence:
            return "invalid UTF-8 byte " + hexByte(lead) + ": no UTF-8 sequence starts with it";
        case Utf8Error::cutShort:
            return "invalid UTF-8 byte " + hexByte(lead) + ": its " +
                   std::to_string(utf8SequenceLength(lead)) + "-byte sequence is cut short";
        case Utf8Error::overlong:
            return "invalid UTF-8: overlong " + std::to_string(c.errorLength) + "-byte form of " +
                   codePoint(c.cp);
        case Utf8Error::surrogate:
            return "invalid UTF-8: " + codePoint(c.cp) + " is a surrogate, not a character";
        case Utf8Error::beyondUnicode:
        case Utf8Error::none:
            break;
    }
    return "invalid UTF-8: " + codePoint(c.cp) + " lies beyond U+10FFFF";
}

// Decodes the UTF-8 sequence at the start of `bytes`, which is never empty.
Decoded decodeUtf8(std::string_view bytes) {
    const Utf8Character c = decodeUtf8Character(bytes.data(), bytes.size());
    if (c.length != 0) return {c.cp, c.length, std::nullopt};
    return {0, c.errorLength, invalidUtf8Message(bytes, c)};
}

ImageError errorAt(std::string message, size_t line, size_t column) {
    return ImageError{std::move(message), static_cast<int>(line), static_cast<int>(column)};
}

// The neighbour in code page 437 to write instead of a character that
// would be stored as a line-end byte: the glyph of the byte after CR (♫ for
// ♪) and of the byte before LF (◘ for ◙), which look most alike.
uint8_t neighbourOfLineEndByte(uint8_t stored) { return stored == CR_BYTE ? 0x0E : 0x08; }

// Why `cp`, which code page 437 stores as the line-end byte `stored`,
// cannot be part of a line, and what to write instead.
std::string lineEndGlyphMessage(char32_t cp, uint8_t stored) {
    const uint8_t neighbour = neighbourOfLineEndByte(stored);
    return "character " + describeCharacter(cp) + " would be stored as byte " + hexByte(stored) +
           (stored == CR_BYTE ? " (CR)" : " (LF)") +
           ", which would end the line on screen but not in the line table; write " +
           std::string(cp437GlyphUtf8(neighbour)) + " (" + codePoint(cp437ToUnicode(neighbour)) +
           ", stored as " + hexByte(neighbour) + ") instead";
}

// How a character could not be stored.
enum class Problem {
    invalidUtf8,  // bytes that are not UTF-8
    character,    // a character that cannot be stored
};

// Converts `source` character by character into `out`, in `form`. Each
// character that cannot be stored goes to `problem` (its kind, message and
// 1-based column) and stores nothing; conversion goes on after it while
// `problem` answers true.
template <typename OnProblem>
void convertCharacters(std::string_view source, Encoding encoding, TextForm form,
                       std::vector<uint8_t>& out, OnProblem&& problem) {
    out.reserve(source.size());
    size_t column = 1;
    for (size_t i = 0; i < source.size(); ++column) {
        const uint8_t byte = static_cast<uint8_t>(source[i]);
        if (byte == CR_BYTE) {
            if (!problem(Problem::character, LONE_CR_MESSAGE, column)) return;
            ++i;
            continue;
        }
        // A code page 437 byte beyond ASCII stored in UTF-8: the character
        // it shows.
        if (encoding == Encoding::cp437 && form == TextForm::utf8 && byte >= 0x80) {
            std::string glyph;
            appendUtf8(glyph, cp437ToUnicode(byte));
            out.insert(out.end(), glyph.begin(), glyph.end());
            ++i;
            continue;
        }
        // Code page 437 bytes, and ASCII in UTF-8 (most of any document),
        // are stored as they are, a run at a time.
        if (encoding == Encoding::cp437 || (byte < 0x80 && byte != LF_BYTE)) {
            size_t end = i + 1;
            while (end < source.size()) {
                const uint8_t next = static_cast<uint8_t>(source[end]);
                if (next == CR_BYTE || ((encoding != Encoding::cp437 || form == TextForm::utf8) &&
                                        (next >= 0x80 || next == LF_BYTE)))
                    break;
                ++end;
            }
            out.insert(out.end(), source.begin() + static_cast<long>(i),
                       source.begin() + static_cast<long>(end));
            column += end - i - 1;
            i = end;
            continue;
        }
        const Decoded decoded = decodeUtf8(source.substr(i));
        i += decoded.length;
        if (decoded.error) {
            if (!problem(Problem::invalidUtf8, *decoded.error, column)) return;
            continue;
        }
        // UTF-8 stores every character as it is written.
        if (form == TextForm::utf8) {
            out.insert(out.end(), source.begin() + static_cast<long>(i - decoded.length),
                       source.begin() + static_cast<long>(i));
            continue;
        }
        const std::optional<uint8_t> stored = unicodeToCp437(decoded.cp);
        if (!stored) {
            if (!problem(Problem::character, noFormMessage(decoded.cp), column)) return;
            continue;
        }
        // The glyphs of CR and LF would come out as the bytes themselves,
        // which end the line on screen without a line-table entry.
        if (*stored == CR_BYTE || *stored == LF_BYTE) {
            if (!problem(Problem::character, lineEndGlyphMessage(decoded.cp, *stored), column))
                return;
            continue;
        }
        out.push_back(*stored);
    }
}

}  // namespace

std::optional<ImageError> convertLine(std::string_view source, Encoding encoding, size_t lineNumber,
                                      std::vector<uint8_t>& out, TextForm form) {
    std::optional<ImageError> first;
    convertCharacters(source, encoding, form, out,
                      [&](Problem, const std::string& message, size_t column) {
                          first = errorAt(message, lineNumber, column);
                          return false;
                      });
    return first;
}

std::vector<ImageError> lineErrors(std::string_view source, Encoding encoding, size_t lineNumber,
                                   TextForm form) {
    std::vector<ImageError> errors;
    std::vector<uint8_t> ignored;
    // A run of characters that are not UTF-8, one after the other, is one
    // error from its first column to its last: a file in another encoding
    // would otherwise give an error for nearly every character.
    size_t runStart = 0;
    size_t runEnd = 0;
    auto closeRun = [&] {
        if (runEnd > runStart)
            errors.back().message += "; columns " + std::to_string(runStart) + " to " +
                                     std::to_string(runEnd) +
                                     " are all invalid UTF-8 (if the file is in code page 437, "
                                     "read it with --encoding cp437)";
        runStart = runEnd = 0;
    };
    convertCharacters(
        source, encoding, form, ignored,
        [&](Problem kind, const std::string& message, size_t column) {
            if (kind == Problem::invalidUtf8 && runStart != 0 && column == runEnd + 1) {
                runEnd = column;
                return true;
            }
            closeRun();
            errors.push_back(errorAt(message, lineNumber, column));
            if (kind == Problem::invalidUtf8) runStart = runEnd = column;
            return true;
        });
    closeRun();
    return errors;
}

std::vector<ImageError> convertBanner(std::string_view text, std::vector<uint8_t>& out) {
    std::vector<ImageError> errors;
    size_t column = 1;
    for (size_t i = 0; i < text.size(); ++column) {
        const Decoded decoded = decodeUtf8(text.substr(i));
        i += decoded.length;
        std::optional<uint8_t> stored;
        if (decoded.error) {
            errors.push_back(errorAt(*decoded.error, 0, column));
        } else if (const int byte = bannerByteOf(decoded.cp); byte >= 0) {
            stored = static_cast<uint8_t>(byte);
        } else {
            errors.push_back(
                errorAt("character " + describeCharacter(decoded.cp) + " has no code page 437 form",
                        0, column));
        }
        out.push_back(stored ? *stored : '?');
    }
    return errors;
}

std::vector<std::string_view> splitSourceLines(std::string_view input) {
    std::vector<std::string_view> lines;
    while (!input.empty()) {
        const size_t lf = input.find('\n');
        std::string_view source = input.substr(0, lf);
        input.remove_prefix(lf == std::string_view::npos ? input.size() : lf + 1);
        if (lf != std::string_view::npos && !source.empty() && source.back() == '\r')
            source.remove_suffix(1);
        lines.push_back(source);
    }
    return lines;
}

std::string_view withoutByteOrderMark(std::string_view input, Encoding encoding) {
    // A byte order mark at the very start only says the file is UTF-8; it
    // is not part of the first line. In code page 437 those bytes are
    // ordinary characters and stay.
    if (encoding == Encoding::utf8 && input.substr(0, UTF8_BOM.size()) == UTF8_BOM)
        input.remove_prefix(UTF8_BOM.size());
    return input;
}

std::vector<uint8_t> characterBytes(std::string_view source, Encoding encoding) {
    std::vector<uint8_t> bytes;
    if (encoding == Encoding::cp437) return std::vector<uint8_t>(source.begin(), source.end());
    bytes.reserve(source.size());
    for (size_t i = 0; i < source.size();) {
        const Decoded decoded = decodeUtf8(source.substr(i));
        i += decoded.length;
        const int byte = decoded.error ? -1 : cp437ByteOf(decoded.cp);
        bytes.push_back(
            byte < 0 || byte == CR_BYTE || byte == LF_BYTE ? 0xFE : static_cast<uint8_t>(byte));
    }
    return bytes;
}

ConvertedText convertText(std::string_view input, Encoding encoding, TextForm form) {
    ConvertedText result;
    size_t lineNumber = 1;
    for (const std::string_view source : splitSourceLines(withoutByteOrderMark(input, encoding))) {
        std::vector<uint8_t> line;
        if (auto error = convertLine(source, encoding, lineNumber, line, form)) {
            result.lines.clear();
            result.error = std::move(error);
            return result;
        }
        result.lines.push_back(std::move(line));
        ++lineNumber;
    }
    return result;
}

namespace {

// The first byte of a line that would end it, as an error at its place.
std::optional<ImageError> lineEndInLine(const std::vector<std::vector<uint8_t>>& lines) {
    for (size_t i = 0; i < lines.size(); ++i)
        for (size_t j = 0; j < lines[i].size(); ++j)
            if (lines[i][j] == CR_BYTE || lines[i][j] == LF_BYTE)
                return errorAt("byte " + hexByte(lines[i][j]) + " cannot be part of a line", i + 1,
                               j + 1);
    return std::nullopt;
}

}  // namespace

ImageSize measureImage(const std::vector<std::vector<uint8_t>>& lines) {
    ImageSize size{END_LINE.size(), uint64_t{lines.size()} + 1};
    for (const auto& line : lines) size.textLength += line.size() + 2;
    return size;
}

std::optional<ImageError> imageRefusal(const std::vector<std::vector<uint8_t>>& lines,
                                       uint32_t maxTextLength, std::string_view target) {
    if (std::optional<ImageError> error = lineEndInLine(lines)) return error;
    const ImageSize size = measureImage(lines);
    if (size.lineCount > uint64_t{HOSTED_MAX_LINES} + 1)
        return ImageError{"the document is too large: it has " + withSeparators(lines.size()) +
                              " lines, but " + std::string(target) + " holds at most " +
                              withSeparators(HOSTED_MAX_LINES) + "; " + SPLIT_ADVICE,
                          0, 0};
    if (size.textLength > maxTextLength)
        return ImageError{"the document is too large: it needs " + withSeparators(size.textLength) +
                              " bytes of text (line ends and end line included), but " +
                              std::string(target) + " holds at most " +
                              withSeparators(maxTextLength) + " (" +
                              withSeparators(maxTextLength >> 20) + " MiB); " + SPLIT_ADVICE,
                          0, 0};
    return std::nullopt;
}

ImageResult layoutImage(const std::vector<std::vector<uint8_t>>& lines, uint32_t maxTextLength,
                        std::string_view target) {
    ImageResult result;
    if (std::optional<ImageError> error = imageRefusal(lines, maxTextLength, target)) {
        result.error = std::move(error);
        return result;
    }
    const ImageSize size = measureImage(lines);

    std::vector<uint8_t>& image = result.image;
    image.resize(size.hostedBytes());
    // Every figure fits 32 bits: the limits above say so.
    for (int i = 0; i < 4; ++i) image[static_cast<size_t>(i)] = IMAGE_MARK[i];
    writeLittleEndian32(&image[4], IMAGE_FORMAT_VERSION);
    writeLittleEndian32(&image[8], static_cast<uint32_t>(size.textLength));
    writeLittleEndian32(&image[12], static_cast<uint32_t>(size.lineCount));
    uint8_t* text = &image[IMAGE_HEADER_SIZE];
    uint8_t* table = text + size.textLength;
    uint32_t position = 0;
    for (const auto& line : lines) {
        writeLittleEndian32(table, position);
        table += 4;
        if (!line.empty()) memcpy(text + position, line.data(), line.size());
        position += static_cast<uint32_t>(line.size());
        text[position++] = CR_BYTE;
        text[position++] = LF_BYTE;
    }
    writeLittleEndian32(table, position);
    memcpy(text + position, END_LINE.data(), END_LINE.size());
    memcpy(table + 4, IMAGE_MARK, IMAGE_CLOSING_MARK_SIZE);
    return result;
}

ImageResult layoutSegmentImage(const std::vector<std::vector<uint8_t>>& lines, uint16_t origin) {
    ImageResult result;
    if (std::optional<ImageError> error = lineEndInLine(lines)) {
        result.error = std::move(error);
        return result;
    }

    const ImageSize size = measureImage(lines);
    const uint64_t lineCount = size.lineCount;
    const uint64_t textLength = size.textLength;
    const uint64_t end = uint64_t{origin} + (size.bytes() - SEGMENT_IMAGE_HEADER_SIZE);

    // The DOS program's image lives in one 64 KiB segment, as its viewer
    // addresses it with 16-bit offsets; the refusal says so and what to do.
    if (lineCount > SEGMENT_MAX_LINE_COUNT) {
        result.error = ImageError{
            "the document is too large: it has " + withSeparators(lines.size()) +
                " lines, but a DOS document image, which lives in one 64 KiB segment, holds "
                "at most " +
                withSeparators(SEGMENT_MAX_LINE_COUNT - 1) +
                " (its line table has one more entry, for the end line, and at most " +
                withSeparators(SEGMENT_MAX_LINE_COUNT) + " entries); " + SPLIT_ADVICE,
            0, 0};
        return result;
    }
    if (textLength > SEGMENT_MAX_TEXT_LENGTH) {
        result.error = ImageError{
            "the document is too large: it needs " + withSeparators(textLength) +
                " bytes of text (line ends and end line included), but a DOS document image, "
                "which lives in one 64 KiB segment, holds at most " +
                withSeparators(SEGMENT_MAX_TEXT_LENGTH) + "; " + SPLIT_ADVICE,
            0, 0};
        return result;
    }
    if (end > SEGMENT_SIZE) {
        result.error = ImageError{
            "the document is too large: its text and line table need " +
                withSeparators(end - origin) + " bytes from position " + withSeparators(origin) +
                ", but at most " + withSeparators(SEGMENT_SIZE - origin) +
                " fit before the end of the 64 KiB segment the image lives in; " + SPLIT_ADVICE,
            0, 0};
        return result;
    }

    std::vector<uint8_t>& image = result.image;
    image.reserve(size.bytes());
    // Every figure fits 16 bits: the limits above say so.
    auto putWord = [&image](uint64_t value) {
        image.resize(image.size() + 2);
        writeLittleEndian16(&image[image.size() - 2], static_cast<uint16_t>(value));
    };
    putWord(textLength);
    putWord(lineCount);
    putWord(origin + textLength);

    std::vector<uint64_t> starts;
    starts.reserve(lineCount);
    for (const auto& line : lines) {
        starts.push_back(origin + (image.size() - SEGMENT_IMAGE_HEADER_SIZE));
        image.insert(image.end(), line.begin(), line.end());
        image.push_back(CR_BYTE);
        image.push_back(LF_BYTE);
    }
    starts.push_back(origin + (image.size() - SEGMENT_IMAGE_HEADER_SIZE));
    image.insert(image.end(), END_LINE.begin(), END_LINE.end());
    for (const uint64_t start : starts) putWord(start);
    return result;
}

ImageResult writeSegmentImage(std::string_view input, Encoding encoding, uint16_t origin) {
    ConvertedText text = convertText(input, encoding);
    if (!text.ok()) return ImageResult{{}, std::move(text.error)};
    return layoutSegmentImage(text.lines, origin);
}

ImageResult writeImage(std::string_view input, Encoding encoding) {
    ConvertedText text = convertText(input, encoding, TextForm::utf8);
    if (!text.ok()) return ImageResult{{}, std::move(text.error)};
    return layoutImage(text.lines);
}

}  // namespace selfdoc
