/*
 * Tests the conversion of source text into document images, in two layouts: the segment image for
 * DOS, with 16-bit words and code page 437 bytes, and the hosted image, with 32-bit fields and
 * UTF-8 text. Two helpers write an image, have it validated, and then read its lines back through
 * its own line table, so most layout tests compare plain strings. Other tests pin down exact
 * bytes, the size limits on both sides, and the message, line and column of refusals. The last
 * groups cover the functions that report the errors of one line and that convert the banner.
 */
#include "authoring/image_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/document_image.h"
#include "document/image_validator.h"

namespace selfdoc {
namespace {

using Bytes = std::vector<uint8_t>;

// The words of a segment image: its three header words, then its table.
uint16_t segmentWord(const Bytes& image, size_t offset) {
    // The low byte comes first: the bytes 10, 0 at offset 0 read as 10. `offset` counts bytes of
    // the image, not words, and both it and the byte after it must lie inside the image.
    return readLittleEndian16(image.data() + offset);
}
// Finds the table behind the text, whose length is word 0, and reads its 2-byte entry for `line`.
// For "ab\nc" the text takes 10 bytes, so entry 1 is at 6 + 10 + 2 = 18 and holds 10. The answer
// is a position counted with the origin, not an index into the image.
uint16_t segmentLineStart(const Bytes& image, int line) {
    return segmentWord(image, SEGMENT_IMAGE_HEADER_SIZE + segmentWord(image, 0) + 2 * size_t(line));
}

// The lines of the segment image of `input` laid out from `origin`, read
// back through its table.
std::vector<std::string> segmentRoundTrip(std::string_view input, Encoding encoding,
                                          uint16_t origin) {
    // The image is written for the same origin that is later taken off each table entry; with two
    // different values the lines would be read from the wrong bytes.
    const ImageResult result = writeSegmentImage(input, encoding, origin);
    EXPECT_TRUE(result.ok()) << (result.error ? result.error->message : "");
    // gtest's ASSERT macros can only leave a function that returns void, and this one answers a
    // value. So the failure is recorded by EXPECT and an empty list answered before the image is
    // read.
    if (!result.ok()) return {};
    const Bytes& image = result.image;
    EXPECT_TRUE(validateSegmentImage(image.data(), image.size()).ok());
    // Word 4 is the table's position, which is the origin plus the text length, so the difference
    // gives the origin back: 16 - 10 = 6 for "ab\nc" at the default origin.
    EXPECT_EQ(segmentWord(image, 4) - segmentWord(image, 0), origin);
    std::vector<std::string> lines;
    const int count = segmentWord(image, 2);
    // The count includes the end line, so the loop stops one short of it. That line has no CR
    // after it, and the inner loop, which runs until a CR, would read on into the table.
    for (int i = 0; i + 1 < count; ++i) {
        std::string line;
        // Turns a position into an image index: the origin comes off and the header goes on. With
        // origin 0x0CF5, a line at origin + 3 starts at image byte 9. At the default origin of 6
        // the two cancel out.
        for (size_t p = segmentLineStart(image, i) - origin + SEGMENT_IMAGE_HEADER_SIZE;
             image[p] != CR; ++p)
            line.push_back(static_cast<char>(image[p]));
        lines.push_back(line);
    }
    return lines;
}

// Writes `input`, requires the image to be valid and answers the document
// lines read back through the line table (the end line left out).
std::vector<std::string> roundTrip(std::string_view input, Encoding encoding = Encoding::utf8,
                                   uint16_t origin = DEFAULT_ORIGIN) {
    // An origin is a matter of the segment image alone; writeImage takes none. Any origin but the
    // default therefore picks the segment layout, while the default one tests the hosted image. To
    // read back a segment image at the default origin, call segmentRoundTrip directly.
    if (origin != DEFAULT_ORIGIN) return segmentRoundTrip(input, encoding, origin);
    const ImageResult result = writeImage(input, encoding);
    EXPECT_TRUE(result.ok()) << (result.error ? result.error->message : "");
    if (!result.ok()) return {};
    const ImageCheck check = validateImage(result.image.data(), result.image.size());
    EXPECT_TRUE(check.ok()) << check.problem << " at entry " << check.entry;
    if (!check.ok()) return {};

    const DocumentImage image(result.image.data());
    std::vector<std::string> lines;
    // lastLine is the last line of the document itself, before the end line. For an empty document
    // the loop must not run at all, since the table then holds just the end line.
    for (DocumentImage::Line i = 0; i <= image.lastLine(); ++i) {
        std::string line;
        for (DocumentImage::Position p = image.lineStart(i); image.byteAt(p) != CR; ++p)
            line.push_back(static_cast<char>(image.byteAt(p)));
        lines.push_back(line);
    }
    std::string endLine;
    // The end line is the last table entry and has no CR, so its end comes from the text length
    // instead. A table entry or a length that is off by one shows up here as something other than
    // "END".
    const DocumentImage::Position endStart = image.lineStart(image.lineCount() - 1);
    for (DocumentImage::Position p = endStart; p != image.origin() + image.textLength(); ++p)
        endLine.push_back(static_cast<char>(image.byteAt(p)));
    EXPECT_EQ(endLine, "END");
    return lines;
}

// An input and the document lines it must give, without the end line that the writer adds.
struct SplitCase {
    const char* name;
    std::string input;
    std::vector<std::string> lines;
};

TEST(ImageWriterTest, SplitsLines) {
    // A line end closes a line and does not open another: "a\n" and "a" both give one line, and a
    // second LF is needed for an empty last line. Empty input gives no line, but a single "\n"
    // gives one empty line.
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
    for (const SplitCase& c : cases) EXPECT_EQ(roundTrip(c.input), c.lines) << c.name;
}

TEST(ImageWriterTest, LaysOutHeaderTextAndTable) {
    // The input has no final line end, yet its last line is stored with CR LF like the first. That
    // makes 4 + 3 + 3 = 10 text bytes, and line starts 0, 4 and 7. Entries count from the start of
    // the text and follow it directly, with no padding, here at byte 26.
    const ImageResult result = writeImage("ab\nc");
    ASSERT_TRUE(result.ok());
    // "SDIM", version 3, textLength 10, lineCount 3; text; entries 0, 4, 7;
    // "SDIM" again.
    const Bytes expected = {'S', 'D', 'I', 'M',  3,    0,   0,    0,    10,  0,   0,   0,  3, 0, 0,
                            0,   'a', 'b', 0x0D, 0x0A, 'c', 0x0D, 0x0A, 'E', 'N', 'D', 0,  0, 0, 0,
                            4,   0,   0,   0,    7,    0,   0,    0,    'S', 'D', 'I', 'M'};
    EXPECT_EQ(result.image, expected);
}

TEST(ImageWriterTest, LaysOutTheSegmentImageForDos) {
    // The same text as in the hosted test, so the layouts can be compared: here numbers take 2
    // bytes, there is no signature, and entries begin at the origin 6 instead of 0. As the header
    // is 6 bytes too, an entry at this origin is also an index into the image.
    const ImageResult result = writeSegmentImage("ab\nc");
    ASSERT_TRUE(result.ok());
    // textLength 10, lineCount 3, table at 6 + 10; text; entries 6, 10, 13.
    const Bytes expected = {10,   0,    3,   0,   16,  0, 'a', 'b', 0x0D, 0x0A, 'c',
                            0x0D, 0x0A, 'E', 'N', 'D', 6, 0,   10,  0,    13,   0};
    EXPECT_EQ(result.image, expected);
}

TEST(ImageWriterTest, EmptyDocumentHoldsOnlyTheEndLine) {
    const ImageResult result = writeImage("");
    ASSERT_TRUE(result.ok());
    // The text is the 3 bytes of "END", so the count is 1 and the only entry is 0.
    const Bytes expected = {'S', 'D', 'I', 'M', 3,   0, 0, 0, 3, 0,   0,   0,   1,  0,
                            0,   0,   'E', 'N', 'D', 0, 0, 0, 0, 'S', 'D', 'I', 'M'};
    EXPECT_EQ(result.image, expected);
    const ImageResult segment = writeSegmentImage("");
    ASSERT_TRUE(segment.ok());
    const Bytes segmentExpected = {3, 0, 1, 0, 9, 0, 'E', 'N', 'D', 6, 0};
    EXPECT_EQ(segment.image, segmentExpected);
}

TEST(ImageWriterTest, NonDefaultOriginShiftsEveryPosition) {
    const uint16_t origin = 0x0CF5;
    const ImageResult result = writeSegmentImage("x\nyz\n", Encoding::utf8, origin);
    ASSERT_TRUE(result.ok());
    const Bytes& image = result.image;
    ASSERT_TRUE(validateSegmentImage(image.data(), image.size()).ok());
    // "x" with CR LF takes 3 bytes, "yz" with CR LF takes 4, and the end line takes 3. The lines
    // therefore start 0, 3 and 7 bytes after the origin.
    EXPECT_EQ(segmentWord(image, 0), 3 + 4 + 3);
    EXPECT_EQ(segmentWord(image, 2), 3);
    EXPECT_EQ(segmentWord(image, 4), origin + 10);
    const uint16_t starts[] = {origin, origin + 3, origin + 7};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(segmentLineStart(image, i), starts[i]) << "entry " << i;
    EXPECT_EQ(roundTrip("x\nyz\n", Encoding::utf8, origin), (std::vector<std::string>{"x", "yz"}));
}

TEST(ImageWriterTest, ConvertsUtf8ToCodePage437) {
    struct Case {
        std::string utf8;
        uint8_t byte;
    };
    // The control characters keep their values, while drawn glyphs such as ☺ go to the byte that
    // code page 437 gives them. The NUL is built with a count because a string made from the
    // literal "\0" would be empty.
    const Case cases[] = {
        {"═", 0xCD},    {"░", 0xB0},      {"☺", 0x01}, {"⌂", 0x7F},  {"é", 0x82},
        {"µ", 0xE6},    {"\u00A0", 0xFF}, {" ", 0x20}, {"\t", 0x09}, {std::string(1, '\0'), 0x00},
        {"\x1B", 0x1B}, {"~", 0x7E},
    };
    for (const Case& c : cases) {
        // The brackets show that the character became exactly one byte and that its neighbours are
        // untouched, also for a NUL, a tab or a space.
        const ConvertedText text = convertText("<" + c.utf8 + ">", Encoding::utf8);
        ASSERT_TRUE(text.ok()) << c.utf8 << ": " << text.error->message;
        ASSERT_EQ(text.lines.size(), 1u);
        EXPECT_EQ(text.lines[0], (Bytes{'<', c.byte, '>'})) << c.utf8;
    }
}

TEST(ImageWriterTest, SkipsByteOrderMarkOnlyAtTheStartOfUtf8) {
    EXPECT_EQ(roundTrip("\xEF\xBB\xBFhi\nyo"), (std::vector<std::string>{"hi", "yo"}));
    // In code page 437 the same bytes are the characters ∩╗┐, which the
    // DOS image stores as they are and the hosted one in UTF-8.
    EXPECT_EQ(segmentRoundTrip("\xEF\xBB\xBFhi", Encoding::cp437, DEFAULT_ORIGIN),
              (std::vector<std::string>{"\xEF\xBB\xBFhi"}));
    EXPECT_EQ(roundTrip("\xEF\xBB\xBFhi", Encoding::cp437),
              (std::vector<std::string>{"\u2229\u2557\u2510hi"}));
}

TEST(ImageWriterTest, Cp437PassesEveryOtherByteThrough) {
    std::string line;
    // LF and CR are left out because they would split the line or be refused; the other 254 values
    // remain. The line is used twice, once closed by CR LF and once by the end of the input.
    for (unsigned b = 0; b < 256; ++b)
        if (b != 0x0A && b != 0x0D) line.push_back(static_cast<char>(b));
    EXPECT_EQ(segmentRoundTrip(line + "\r\n" + line, Encoding::cp437, DEFAULT_ORIGIN),
              (std::vector<std::string>{line, line}));
}

TEST(ImageWriterTest, ConvertedLinesMapBytesToSourceColumns) {
    // A character becomes one byte, so byte i of a converted line stands at column i + 1: the
    // three UTF-8 bytes of ═ become byte 1, and b is byte 2. The empty line stays in the list,
    // which keeps line numbers right.
    const ConvertedText text = convertText("a═b\n\nµ", Encoding::utf8);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text.lines, (std::vector<Bytes>{{'a', 0xCD, 'b'}, {}, {0xE6}}));
}

// A bad input and where its first error must be reported. Lines and columns count from 1, and
// `messagePart` need only occur somewhere in the message.
struct ErrorCase {
    const char* name;
    std::string input;
    Encoding encoding;
    std::string messagePart;
    int line;
    int column;
    bool codePage437Only = false;  // the hosted image, in UTF-8, holds it
};

TEST(ImageWriterTest, ReportsBadInputWithLineAndColumn) {
    const Encoding utf8 = Encoding::utf8;
    const Encoding cp437 = Encoding::cp437;
    // A column counts characters, not bytes: after two 2-byte letters the bad character is at
    // column 3, though it starts at byte 5. A cut sequence is reported at its lead byte, even when
    // a line end cuts it. In "a\r\r\n" the first CR is the lone one, as the second belongs to the
    // LF.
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
        {"no code page 437 form", "ab\xE4\xB8\xAD", utf8, "U+4E2D", 1, 3, true},
        {"columns count characters", "\xC3\xA9\xC3\xA9\xE4\xB8\xAD", utf8, "U+4E2D", 1, 3, true},
        {"byte order mark after the start", "a\xEF\xBB\xBF", utf8, "U+FEFF", 1, 2, true},
        {"lone CR inside a line", "a\rb", utf8, "lone CR", 1, 2},
        {"lone CR at end of input", "x\na\r", utf8, "lone CR", 2, 2},
        {"CR before CR LF", "a\r\r\n", utf8, "lone CR", 1, 2},
        {"lone CR in code page 437", "\x80\rb", cp437, "lone CR", 1, 2},
        {"note glyph would store CR", "\xE2\x99\xAA", utf8, "0x0D", 1, 1, true},
        {"note glyph names its neighbour", "\xE2\x99\xAA", utf8, "write ♫ (U+266B, stored as 0x0E)",
         1, 1, true},
        {"inverse circle would store LF", "x\n\nx\xE2\x97\x99", utf8, "0x0A", 3, 2, true},
        {"inverse circle names its neighbour", "◙", utf8, "write ◘ (U+25D8, stored as 0x08)", 1, 1,
         true},
    };
    // The DOS program's image, in code page 437: every case is refused.
    // The hosted image keeps UTF-8 and refuses all but code page 437's own.
    for (const ErrorCase& c : cases) {
        const ImageResult result = writeSegmentImage(c.input, c.encoding);
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_TRUE(result.image.empty()) << c.name;
        EXPECT_NE(result.error->message.find(c.messagePart), std::string::npos)
            << c.name << ": " << result.error->message;
        EXPECT_EQ(result.error->line, c.line) << c.name;
        EXPECT_EQ(result.error->column, c.column) << c.name;
        const ImageResult hosted = writeImage(c.input, c.encoding);
        // These inputs are valid UTF-8 whose characters merely lack a usable code page 437 byte,
        // so the hosted image must accept them. In the other cases both writers must give the same
        // message and place.
        if (c.codePage437Only) {
            EXPECT_TRUE(hosted.ok()) << c.name;
        } else {
            ASSERT_FALSE(hosted.ok()) << c.name;
            EXPECT_EQ(hosted.error->message, result.error->message) << c.name;
            EXPECT_EQ(hosted.error->line, c.line) << c.name;
            EXPECT_EQ(hosted.error->column, c.column) << c.name;
        }
    }
}

TEST(ImageWriterTest, LayoutRejectsLineEndBytesInsideALine) {
    // layoutImage takes lines already converted, so this LF did not pass through the splitting of
    // text. Stored as it is, it would look like part of a line end. The place is again counted
    // from 1: second line, second byte.
    const ImageResult result = layoutImage({{'a'}, {'b', 0x0A}});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->line, 2);
    EXPECT_EQ(result.error->column, 2);
}

// The text and line table must end by 65,536: with origin 6 and one line of
// n bytes they take n + 2 + 3 + 4 bytes.
TEST(ImageWriterTest, SegmentLimitExactlyAndOneOver) {
    // A case fits when origin + lineBytes + 9 is at most 65,536. For origin 6, 65,521 bytes reach
    // that sum exactly. For origin 0x100 one byte too many needs 65,272 + 9 = 65,281, with 65,280
    // left.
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
        const ImageResult result = writeSegmentImage(input, Encoding::utf8, c.origin);
        ASSERT_EQ(result.ok(), c.fits) << c.lineBytes;
        if (c.fits) {
            EXPECT_TRUE(validateSegmentImage(result.image.data(), result.image.size()).ok());
            // Entry 1 is the start of the end line; its 3 bytes and the table's two 2-byte entries
            // must end exactly at the segment's end: 65,529 + 3 + 4 = 65,536.
            EXPECT_EQ(segmentLineStart(result.image, 1) + 3u + 4u, 0x10000u);
        } else {
            EXPECT_NE(result.error->message.find("64 KiB segment"), std::string::npos)
                << result.error->message;
            EXPECT_NE(result.error->message.find(c.need), std::string::npos)
                << result.error->message;
            EXPECT_NE(result.error->message.find(c.limit), std::string::npos)
                << result.error->message;
            EXPECT_EQ(result.error->line, 0);
        }
    }
}

// The text length limit is checked on its own: at exactly 65,535 text bytes
// the image still overruns the segment (its table needs room too), one byte
// more breaks the text length limit itself.
TEST(ImageWriterTest, TextLengthLimitExactlyAndOneOver) {
    // The 5 bytes taken off are the CR LF of the only line and the 3 of "END". With origin 0 the
    // text alone would fit, but the 4 bytes of table bring it to 65,539.
    const std::string atLimit(65535 - 5, 'x');
    const ImageResult fits = writeSegmentImage(atLimit, Encoding::utf8, 0);
    ASSERT_FALSE(fits.ok());
    EXPECT_EQ(fits.error->message.find("bytes of text"), std::string::npos) << fits.error->message;

    const ImageResult over = writeSegmentImage(atLimit + "x", Encoding::utf8, 0);
    ASSERT_FALSE(over.ok());
    EXPECT_NE(over.error->message.find("needs 65,536 bytes of text"), std::string::npos)
        << over.error->message;
    EXPECT_NE(over.error->message.find("at most 65,535"), std::string::npos) << over.error->message;
}

// 32,766 lines give 32,767 table entries, the most a signed count holds; that
// many lines also overrun the segment, which is reported instead.
TEST(ImageWriterTest, LineCountLimitExactlyAndOneOver) {
    // The lines are empty, so the text takes 32,766 * 2 + 3 = 65,535 bytes, just within the text
    // limit too. That leaves the room for the table as the reason to refuse.
    const ImageResult atLimit = writeSegmentImage(std::string(32766, '\n'));
    ASSERT_FALSE(atLimit.ok());
    EXPECT_EQ(atLimit.error->message.find(" lines, "), std::string::npos) << atLimit.error->message;
    EXPECT_NE(atLimit.error->message.find("fit before the end of the 64 KiB segment"),
              std::string::npos)
        << atLimit.error->message;

    // One more line also brings the text to 65,537 bytes, past its own limit. The message must
    // name the line count all the same, so the order in which the limits are tested matters.
    const ImageResult over = writeSegmentImage(std::string(32767, '\n'));
    ASSERT_FALSE(over.ok());
    EXPECT_NE(over.error->message.find("has 32,767 lines"), std::string::npos)
        << over.error->message;
    EXPECT_NE(over.error->message.find("at most 32,766"), std::string::npos) << over.error->message;
}

// Every refusal of a document too large for a DOS image names the 64 KiB
// limit, says that it is DOS's, and what to do.
TEST(ImageWriterTest, TooLargeRefusalsSayWhatToDo) {
    // Each input breaks a different limit. The last has 65,527 bytes of text, within the text
    // limit, but with its 4 bytes of table and the origin 6 it ends at 65,537.
    const std::string inputs[] = {
        std::string(70000, 'x'),   // too much text
        std::string(32767, '\n'),  // too many lines
        std::string(65522, 'x'),   // text and table past the segment's end
    };
    for (const std::string& input : inputs) {
        const ImageResult result = writeSegmentImage(input);
        ASSERT_FALSE(result.ok());
        const std::string& message = result.error->message;
        // Searching backwards from position 0 can match only at the start, so this requires the
        // message to begin with these words.
        EXPECT_EQ(message.rfind("the document is too large: ", 0), 0u) << message;
        EXPECT_NE(message.find("64 KiB segment"), std::string::npos) << message;
        EXPECT_TRUE(writeImage(input).ok()) << "the hosted image holds it";
        EXPECT_NE(message.find("split it into two documents"), std::string::npos) << message;
        EXPECT_EQ(result.error->line, 0);
    }
    EXPECT_NE(writeSegmentImage(std::string(70000, 'x')).error->message.find("DOS document image"),
              std::string::npos);
}

// The hosted image holds what the segment cannot, up to the limit it is
// given: a target's own (the web page's) is named in its refusal.
TEST(ImageWriterTest, HostedImageHoldsLargeDocumentsUpToItsLimit) {
    // Both the line count and the positions go past 16 bits: the last line starts at 69,999 * 4 =
    // 279,996. A field cut to 16 bits would fail the checks below.
    std::vector<std::vector<uint8_t>> lines(70000, std::vector<uint8_t>{'a', 'b'});
    const ImageResult large = layoutImage(lines);
    ASSERT_TRUE(large.ok()) << large.error->message;
    ASSERT_TRUE(validateImage(large.image.data(), large.image.size()).ok());
    const DocumentImage image(large.image.data());
    EXPECT_EQ(image.lineCount(), 70001);
    EXPECT_EQ(image.lineStart(69999), 69999u * 4);
    EXPECT_EQ(image.byteAt(image.lineStart(69999)), 'a');

    // Three lines of "ab": 12 bytes and the end line's 3.
    const std::vector<std::vector<uint8_t>> three(3, std::vector<uint8_t>{'a', 'b'});
    // The limit is inclusive and counts text bytes only, not the header or table: 15 bytes pass a
    // limit of 15 and are refused at 14.
    EXPECT_TRUE(layoutImage(three, 15, "the web page").ok());
    const ImageResult over = layoutImage(three, 14, "the web page");
    ASSERT_FALSE(over.ok());
    EXPECT_NE(over.error->message.find("needs 15 bytes of text"), std::string::npos)
        << over.error->message;
    EXPECT_NE(over.error->message.find("the web page holds at most 14"), std::string::npos)
        << over.error->message;
}

// --- Every error of a line -------------------------------------------------

struct Found {
    int column;
    const char* part;  // a part of the message
};

// One line without its line end, and the errors it must give. They are compared index by index, so
// both their number and their order count.
struct LineErrorsCase {
    const char* name;
    std::string line;
    Encoding encoding;
    std::vector<Found> errors;  // in the order of the line
};

TEST(LineErrorsTest, ReportsEachErrorOfALineAtItsColumn) {
    const Encoding utf8 = Encoding::utf8;
    // Columns go on counting correctly after an error: the 4-byte bird at column 7 takes one
    // column, which puts the euro sign at 13. Neighbouring bad bytes join into one error at the
    // first of them, while bad bytes with good text between them stay separate.
    const LineErrorsCase cases[] = {
        {"none", "caf\xC3\xA9 \xE2\x95\x90", utf8, {}},
        {"three characters with no form",
         "emoji \xF0\x9F\x90\xA6 and \xE2\x82\xAC and \xE2\x9C\x93",
         utf8,
         {{7, "U+1F426"}, {13, "U+20AC"}, {19, "U+2713"}}},
        {"bad bytes apart",
         "\xFF a \xC3",
         utf8,
         {{1, "invalid UTF-8 byte 0xFF"}, {5, "invalid UTF-8 byte 0xC3"}}},
        // A cut sequence takes its lead and continuation bytes as one column.
        {"cut sequence then a character",
         "\xE2\x82x\xE2\x82\xAC",
         utf8,
         {{1, "3-byte sequence is cut short"}, {3, "U+20AC"}}},
        {"run of bad bytes is one error",
         "ab\xCD\xCD\xCD\xCD c",
         utf8,
         {{3, "columns 3 to 6 are all invalid UTF-8"}}},
        {"run names the encoding to try", "\xB0\xB1\xB2", utf8, {{1, "--encoding cp437"}}},
        {"lone CR and line-end glyphs",
         "a\rb \xE2\x99\xAA \xE2\x97\x99",
         utf8,
         {{2, "lone CR"}, {5, "\xE2\x99\xAB"}, {7, "\xE2\x97\x98"}}},
        {"lone CRs in code page 437",
         "\r\xCD\r",
         Encoding::cp437,
         {{1, "lone CR"}, {3, "lone CR"}}},
    };
    for (const LineErrorsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The 4 is the line number the caller gives; it has no effect on the columns and must come
        // back in each error.
        const std::vector<ImageError> errors = lineErrors(c.line, c.encoding, 4);
        ASSERT_EQ(errors.size(), c.errors.size());
        for (size_t i = 0; i < errors.size(); ++i) {
            EXPECT_EQ(errors[i].line, 4);
            EXPECT_EQ(errors[i].column, c.errors[i].column) << errors[i].message;
            EXPECT_NE(errors[i].message.find(c.errors[i].part), std::string::npos)
                << errors[i].message;
        }
        // The first is the one conversion stops at.
        std::vector<uint8_t> bytes;
        // Conversion stops at its first error, whereas lineErrors goes on to the end of the line.
        // The two must agree on whether the line is good and on the column of the first error.
        const std::optional<ImageError> first = convertLine(c.line, c.encoding, 4, bytes);
        ASSERT_EQ(first.has_value(), !errors.empty());
        if (first) {
            EXPECT_EQ(first->column, errors[0].column);
        }
    }
}

// --- The banner --------------------------------------------------------------

struct BannerCase {
    const char* name;
    std::string text;
    Bytes bytes;
    std::vector<int> errorColumns;
};

TEST(BannerTest, ConvertsCharacterByCharacter) {
    // A character that cannot be converted becomes "?" and conversion goes on, so the byte count
    // still matches the characters. A line break becomes a space without an error. The literal
    // "a\xFF" is split before "b" because b is a hex digit and would be read as part of the
    // escape.
    const BannerCase cases[] = {
        {"ASCII", "Guide", {'G', 'u', 'i', 'd', 'e'}, {}},
        {"Latin letter", "caf\xC3\xA9", {'c', 'a', 'f', 0x82}, {}},
        // One character with no form spoils only itself.
        {"euro sign", "caf\xC3\xA9 \xE2\x82\xAC", {'c', 'a', 'f', 0x82, ' ', '?'}, {6}},
        {"bad byte",
         "a\xFF"
         "b",
         {'a', '?', 'b'},
         {2}},
        // The header draws every byte as its glyph: the note is no line end there.
        {"note glyph", "\xE2\x99\xAA", {0x0D}, {}},
        {"line break", "two\nlines", {'t', 'w', 'o', ' ', 'l', 'i', 'n', 'e', 's'}, {}},
    };
    for (const BannerCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes;
        // The errors are answered while `bytes` is filled as well, so both are checked for every
        // case.
        const std::vector<ImageError> errors = convertBanner(c.text, bytes);
        EXPECT_EQ(bytes, c.bytes);
        std::vector<int> columns;
        for (const ImageError& e : errors) columns.push_back(e.column);
        EXPECT_EQ(columns, c.errorColumns);
    }
    Bytes bytes;
    const std::vector<ImageError> errors = convertBanner("caf\xC3\xA9 \xE2\x82\xAC", bytes);
    ASSERT_EQ(errors.size(), 1u);
    // The whole message is compared here, not a part: it names the code point and shows the
    // character itself in UTF-8.
    EXPECT_EQ(errors[0].message, "character U+20AC (\xE2\x82\xAC) has no code page 437 form");
}

TEST(ImageWriterTest, ManyShortLinesStillFit) {
    // 13,000 lines of one byte: 13,000 * (3 + 2) + 3 + 2 + 6 = 65,011 bytes.
    std::string input;
    // The letters run through the alphabet, so a table entry that is one line off gives a
    // different letter.
    for (int i = 0; i < 13000; ++i) input += static_cast<char>('a' + i % 26), input += '\n';
    const std::vector<std::string> lines = roundTrip(input);
    ASSERT_EQ(lines.size(), 13000u);
    EXPECT_EQ(lines[0], "a");
    // 12,999 % 26 is 25, so the last line is "z".
    EXPECT_EQ(lines[12999], std::string(1, static_cast<char>('a' + 12999 % 26)));
}

}  // namespace
}  // namespace selfdoc
