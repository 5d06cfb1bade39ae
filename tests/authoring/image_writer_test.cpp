#include "authoring/image_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/document_image.h"
#include "document/image_validator.h"

namespace selfdoc {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes `input`, requires the image to be valid and answers the document
// lines read back through the line table (the end line left out).
std::vector<std::string> roundTrip(std::string_view input, Encoding encoding = Encoding::utf8,
                                   uint16_t origin = DEFAULT_ORIGIN) {
    const ImageResult result = writeImage(input, encoding, origin);
    EXPECT_TRUE(result.ok()) << (result.error ? result.error->message : "");
    if (!result.ok()) return {};
    const ImageCheck check = validateImage(result.image.data(), result.image.size());
    EXPECT_TRUE(check.ok()) << check.problem << " at entry " << check.entry;
    if (!check.ok()) return {};

    const DocumentImage image(result.image.data());
    EXPECT_EQ(image.origin(), origin);
    std::vector<std::string> lines;
    for (int16_t i = 0; i <= image.lastLine(); ++i) {
        std::string line;
        for (uint16_t p = image.lineStart(i); image.byteAt(p) != CR; ++p)
            line.push_back(static_cast<char>(image.byteAt(p)));
        lines.push_back(line);
    }
    std::string endLine;
    const uint16_t endStart = image.lineStart(static_cast<int16_t>(image.lineCount() - 1));
    for (uint16_t p = endStart; p != image.origin() + image.textLength(); ++p)
        endLine.push_back(static_cast<char>(image.byteAt(p)));
    EXPECT_EQ(endLine, "END");
    return lines;
}

struct SplitCase {
    const char* name;
    std::string input;
    std::vector<std::string> lines;
};

TEST(ImageWriterTest, SplitsLines) {
    const SplitCase cases[] = {
        {"empty input", "", {}},
        {"one line without line end", "a", {"a"}},
        {"LF", "a\n", {"a"}},
        {"CR LF", "a\r\n", {"a"}},
        {"last line without line end", "a\nb", {"a", "b"}},
        {"empty last line", "a\n\n", {"a", ""}},
        {"only a line end", "\n", {""}},
        {"two CR LF", "\r\n\r\n", {"", ""}},
        {"mixed line ends", "ab\r\ncd\nef", {"ab", "cd", "ef"}},
        {"empty lines inside", "a\n\n\nb\n", {"a", "", "", "b"}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(roundTrip(c.input), c.lines) << c.name;
}

TEST(ImageWriterTest, LaysOutHeaderTextAndTable) {
    const ImageResult result = writeImage("ab\nc");
    ASSERT_TRUE(result.ok());
    // textLength 10, lineCount 3, table at 6 + 10; text; entries 6, 10, 13.
    const Bytes expected = {10, 0, 3, 0, 16, 0,
                            'a', 'b', 0x0D, 0x0A, 'c', 0x0D, 0x0A, 'E', 'N', 'D',
                            6, 0, 10, 0, 13, 0};
    EXPECT_EQ(result.image, expected);
}

TEST(ImageWriterTest, EmptyDocumentHoldsOnlyTheEndLine) {
    const ImageResult result = writeImage("");
    ASSERT_TRUE(result.ok());
    const Bytes expected = {3, 0, 1, 0, 9, 0, 'E', 'N', 'D', 6, 0};
    EXPECT_EQ(result.image, expected);
}

TEST(ImageWriterTest, NonDefaultOriginShiftsEveryPosition) {
    const uint16_t origin = 0x0CF5;
    const ImageResult result = writeImage("x\nyz\n", Encoding::utf8, origin);
    ASSERT_TRUE(result.ok());
    ASSERT_TRUE(validateImage(result.image.data(), result.image.size()).ok());
    const DocumentImage image(result.image.data());
    EXPECT_EQ(image.textLength(), 3 + 4 + 3);
    EXPECT_EQ(image.lineCount(), 3);
    EXPECT_EQ(image.lineTableOffset(), origin + 10);
    const uint16_t starts[] = {origin, origin + 3, origin + 7};
    for (int16_t i = 0; i < 3; ++i) EXPECT_EQ(image.lineStart(i), starts[i]) << "entry " << i;
    EXPECT_EQ(image.byteAt(image.lineStart(1)), 'y');
    EXPECT_EQ(roundTrip("x\nyz\n", Encoding::utf8, origin), (std::vector<std::string>{"x", "yz"}));
}

TEST(ImageWriterTest, ConvertsUtf8ToCodePage437) {
    struct Case {
        std::string utf8;
        uint8_t byte;
    };
    const Case cases[] = {
        {"═", 0xCD}, {"░", 0xB0}, {"☺", 0x01}, {"⌂", 0x7F}, {"é", 0x82},
        {"µ", 0xE6}, {"\u00A0", 0xFF}, {" ", 0x20}, {"\t", 0x09},
        {std::string(1, '\0'), 0x00}, {"\x1B", 0x1B}, {"~", 0x7E},
    };
    for (const Case& c : cases) {
        const ConvertedText text = convertText("<" + c.utf8 + ">", Encoding::utf8);
        ASSERT_TRUE(text.ok()) << c.utf8 << ": " << text.error->message;
        ASSERT_EQ(text.lines.size(), 1u);
        EXPECT_EQ(text.lines[0], (Bytes{'<', c.byte, '>'})) << c.utf8;
    }
}

TEST(ImageWriterTest, SkipsByteOrderMarkOnlyAtTheStartOfUtf8) {
    EXPECT_EQ(roundTrip("\xEF\xBB\xBFhi\nyo"), (std::vector<std::string>{"hi", "yo"}));
    // In code page 437 the same bytes are the characters ∩╗┐.
    EXPECT_EQ(roundTrip("\xEF\xBB\xBFhi", Encoding::cp437),
              (std::vector<std::string>{"\xEF\xBB\xBFhi"}));
}

TEST(ImageWriterTest, Cp437PassesEveryOtherByteThrough) {
    std::string line;
    for (unsigned b = 0; b < 256; ++b)
        if (b != 0x0A && b != 0x0D) line.push_back(static_cast<char>(b));
    EXPECT_EQ(roundTrip(line + "\r\n" + line, Encoding::cp437),
              (std::vector<std::string>{line, line}));
}

TEST(ImageWriterTest, ConvertedLinesMapBytesToSourceColumns) {
    const ConvertedText text = convertText("a═b\n\nµ", Encoding::utf8);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text.lines, (std::vector<Bytes>{{'a', 0xCD, 'b'}, {}, {0xE6}}));
}

struct ErrorCase {
    const char* name;
    std::string input;
    Encoding encoding;
    std::string messagePart;
    int line;
    int column;
};

TEST(ImageWriterTest, ReportsBadInputWithLineAndColumn) {
    const Encoding utf8 = Encoding::utf8;
    const Encoding cp437 = Encoding::cp437;
    const ErrorCase cases[] = {
        {"truncated at end of input", "ab\xC3", utf8, "invalid UTF-8 byte 0xC3", 1, 3},
        {"truncated by a plain byte", "x\n\xC3(", utf8, "invalid UTF-8 byte 0xC3", 2, 1},
        {"truncated by the line end", "\xE2\x95\n", utf8, "invalid UTF-8 byte 0xE2", 1, 1},
        {"stray continuation byte", "ok\nok\n..\x80", utf8, "invalid UTF-8 byte 0x80", 3, 3},
        {"byte never in UTF-8", "\xFF", utf8, "invalid UTF-8 byte 0xFF", 1, 1},
        {"overlong 2-byte slash", "\xC0\xAF", utf8, "overlong", 1, 1},
        {"overlong 3-byte", "a\xE0\x80\xAF", utf8, "overlong", 1, 2},
        {"overlong 4-byte", "\xF0\x8F\xBF\xBF", utf8, "overlong", 1, 1},
        {"surrogate", "\xED\xA0\x80", utf8, "U+D800", 1, 1},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", utf8, "U+110000", 1, 1},
        {"no code page 437 form", "ab\xE4\xB8\xAD", utf8, "U+4E2D", 1, 3},
        {"columns count characters", "\xC3\xA9\xC3\xA9\xE4\xB8\xAD", utf8, "U+4E2D", 1, 3},
        {"byte order mark after the start", "a\xEF\xBB\xBF", utf8, "U+FEFF", 1, 2},
        {"lone CR inside a line", "a\rb", utf8, "lone CR", 1, 2},
        {"lone CR at end of input", "x\na\r", utf8, "lone CR", 2, 2},
        {"CR before CR LF", "a\r\r\n", utf8, "lone CR", 1, 2},
        {"lone CR in code page 437", "\x80\rb", cp437, "lone CR", 1, 2},
        {"note glyph would store CR", "\xE2\x99\xAA", utf8, "0x0D", 1, 1},
        {"inverse circle would store LF", "x\n\nx\xE2\x97\x99", utf8, "0x0A", 3, 2},
    };
    for (const ErrorCase& c : cases) {
        const ImageResult result = writeImage(c.input, c.encoding);
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_TRUE(result.image.empty()) << c.name;
        EXPECT_NE(result.error->message.find(c.messagePart), std::string::npos)
            << c.name << ": " << result.error->message;
        EXPECT_EQ(result.error->line, c.line) << c.name;
        EXPECT_EQ(result.error->column, c.column) << c.name;
    }
}

TEST(ImageWriterTest, LayoutRejectsLineEndBytesInsideALine) {
    const ImageResult result = layoutImage({{'a'}, {'b', 0x0A}});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->line, 2);
    EXPECT_EQ(result.error->column, 2);
}

// The text and line table must end by 65,536: with origin 6 and one line of
// n bytes they take n + 2 + 3 + 4 bytes.
TEST(ImageWriterTest, SegmentLimitExactlyAndOneOver) {
    struct Case {
        uint16_t origin;
        size_t lineBytes;
        bool fits;
        const char* need;   // bytes needed from the origin, when too many
        const char* limit;  // bytes left from the origin to the segment end
    };
    const Case cases[] = {
        {6, 65521, true, "", ""},
        {6, 65522, false, "need 65,531 bytes", "at most 65,530"},
        {0x100, 65527 - 0x100, true, "", ""},
        {0x100, 65528 - 0x100, false, "need 65,281 bytes", "at most 65,280"},
    };
    for (const Case& c : cases) {
        const std::string input(c.lineBytes, 'x');
        const ImageResult result = writeImage(input, Encoding::utf8, c.origin);
        ASSERT_EQ(result.ok(), c.fits) << c.lineBytes;
        if (c.fits) {
            EXPECT_TRUE(validateImage(result.image.data(), result.image.size()).ok());
            const DocumentImage image(result.image.data());
            EXPECT_EQ(image.lineStart(1) + 3u + 4u, 0x10000u);
        } else {
            EXPECT_NE(result.error->message.find("64 KiB segment"), std::string::npos)
                << result.error->message;
            EXPECT_NE(result.error->message.find(c.need), std::string::npos) << result.error->message;
            EXPECT_NE(result.error->message.find(c.limit), std::string::npos) << result.error->message;
            EXPECT_EQ(result.error->line, 0);
        }
    }
}

// The text length limit is checked on its own: at exactly 65,535 text bytes
// the image still overruns the segment (its table needs room too), one byte
// more breaks the text length limit itself.
TEST(ImageWriterTest, TextLengthLimitExactlyAndOneOver) {
    const std::string atLimit(65535 - 5, 'x');
    const ImageResult fits = writeImage(atLimit, Encoding::utf8, 0);
    ASSERT_FALSE(fits.ok());
    EXPECT_EQ(fits.error->message.find("text bytes"), std::string::npos) << fits.error->message;

    const ImageResult over = writeImage(atLimit + "x", Encoding::utf8, 0);
    ASSERT_FALSE(over.ok());
    EXPECT_NE(over.error->message.find("needs 65,536 text bytes"), std::string::npos)
        << over.error->message;
    EXPECT_NE(over.error->message.find("at most 65,535"), std::string::npos) << over.error->message;
}

// 32,766 lines give 32,767 table entries, the most a signed count holds; that
// many lines also overrun the segment, which is reported instead.
TEST(ImageWriterTest, LineCountLimitExactlyAndOneOver) {
    const ImageResult atLimit = writeImage(std::string(32766, '\n'));
    ASSERT_FALSE(atLimit.ok());
    EXPECT_EQ(atLimit.error->message.find("lines;"), std::string::npos) << atLimit.error->message;

    const ImageResult over = writeImage(std::string(32767, '\n'));
    ASSERT_FALSE(over.ok());
    EXPECT_NE(over.error->message.find("has 32,767 lines"), std::string::npos) << over.error->message;
    EXPECT_NE(over.error->message.find("at most 32,766"), std::string::npos) << over.error->message;
}

TEST(ImageWriterTest, ManyShortLinesStillFit) {
    // 13,000 lines of one byte: 13,000 * (3 + 2) + 3 + 2 + 6 = 65,011 bytes.
    std::string input;
    for (int i = 0; i < 13000; ++i) input += static_cast<char>('a' + i % 26), input += '\n';
    const std::vector<std::string> lines = roundTrip(input);
    ASSERT_EQ(lines.size(), 13000u);
    EXPECT_EQ(lines[0], "a");
    EXPECT_EQ(lines[12999], std::string(1, static_cast<char>('a' + 12999 % 26)));
}

}  // namespace
}  // namespace selfdoc
