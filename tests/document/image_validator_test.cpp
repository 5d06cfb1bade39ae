/*
 * Builds document images byte by byte, sound ones and ones with a single kind of damage, and
 * checks the verdict on each. Two layouts are covered: one of 16-bit words whose line starts count
 * from an origin, and a hosted one of 32-bit words between two marks. The builders derive the
 * header from the text and the table, so a damage case starts from an image that agrees with
 * itself and then spoils it, or passes in text or entries that are wrong. For a refusal the tests
 * compare part of the message, and the table entry or the version blamed.
 */
#include "document/image_validator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace selfdoc {
namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::literals;

// Low byte first, and bits above the low 16 are dropped, so a caller must keep the value below
// 0x10000.
void putWord(Bytes& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// An image with the given text and table entries and header words that
// agree with them, unless a test changes them afterwards.
Bytes makeImage(uint16_t origin, std::string_view text, const std::vector<uint32_t>& entries) {
    // The header is three words: text length, line count and the table's offset. The origin itself
    // isn't stored; it follows as table offset less text length, here 18 - 12 = 6 for origin 6.
    Bytes image;
    putWord(image, static_cast<uint32_t>(text.size()));
    putWord(image, static_cast<uint32_t>(entries.size()));
    putWord(image, static_cast<uint32_t>(origin + text.size()));
    image.insert(image.end(), text.begin(), text.end());
    for (const uint32_t entry : entries) putWord(image, entry);
    return image;
}

// Overwrites two bytes in place, so the image keeps its size. Both must already exist; there is no
// bounds check.
void setWord(Bytes& image, size_t offset, uint32_t value) {
    image[offset] = static_cast<uint8_t>(value & 0xFF);
    image[offset + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// "ab", "", "c" and the end line, from origin 6: starts 6, 10, 12, 15.
const std::string_view TEXT = "ab\r\n\r\nc\r\nEND";
// Position of the table in the image, 6 header bytes and 12 of text, so 18. Entry i is at TABLE +
// 2 * i. This doesn't depend on the origin, which shifts only the values stored.
const size_t TABLE = 6 + TEXT.size();

Bytes goodImage() { return makeImage(6, TEXT, {6, 10, 12, 15}); }

TEST(ImageValidatorTest, AcceptsSoundImages) {
    // "END" alone is the smallest case, an end line with no line before it. With origin 0x0CF5 the
    // same text has the same starts, moved along with the origin. The last image has 6 bytes of
    // text and 4 of table from 0xFFF6, which end at 0x10000 exactly.
    const Bytes images[] = {
        goodImage(),
        makeImage(6, "END", {6}),
        makeImage(0x0CF5, TEXT, {0x0CF5, 0x0CF9, 0x0CFB, 0x0CFE}),
        makeImage(0, "\x00\x01\xFF\r\nEND"sv, {0, 5}),  // the text starts with NUL
        // Text and table end exactly at the end of the segment.
        makeImage(0x10000 - 6 - 4, "x\r\nEND", {0x10000 - 10, 0x10000 - 7}),
    };
    for (const Bytes& image : images) {
        const ImageCheck check = validateSegmentImage(image.data(), image.size());
        EXPECT_TRUE(check.ok()) << check.problem << " at entry " << check.entry;
        // -1 stands for no entry, as 0 is the first entry of the table.
        EXPECT_EQ(check.entry, -1);
    }
}

// One kind of damage and the verdict it must get. The message need only contain problemPart; entry
// counts from 0, and is -1 where the fault isn't put down to a table entry.
struct DamageCase {
    const char* name;
    std::function<Bytes()> image;
    std::string problemPart;
    int32_t entry;
};

TEST(ImageValidatorTest, RejectsDamagedImages) {
    const DamageCase cases[] = {
        {"shorter than the header",
         [] {
             return Bytes{3, 0, 1, 0};
         },
         "shorter than its header", -1},
        {"truncated table",
         [] {
             Bytes image = goodImage();
             // Leaves 25 bytes where the header words add up to 6 + 12 + 8 = 26.
             image.pop_back();
             return image;
         },
         "shorter than its header words", -1},
        {"a byte left over",
         [] {
             Bytes image = goodImage();
             image.push_back(0);
             return image;
         },
         "longer than its header words", -1},
        {"line count zero",
         [] {
             Bytes image = goodImage();
             // With no table the header would account for only 18 of the 26 bytes, so the image is
             // also too long. The message expected shows that the line count is judged before the
             // size.
             setWord(image, 2, 0);
             return image;
         },
         "line count is below 1", -1},
        {"line count negative",
         [] {
             Bytes image = goodImage();
             // As a signed 16-bit number this is -1. Taken as unsigned it would ask for 65535
             // entries and bring the complaint about a short image instead.
             setWord(image, 2, 0xFFFF);
             return image;
         },
         "line count is below 1", -1},
        {"text length disagrees with the size",
         [] {
             Bytes image = goodImage();
             setWord(image, 0, static_cast<uint32_t>(TEXT.size() + 2));
             return image;
         },
         "shorter than its header words", -1},
        {"table offset before the text",
         [] {
             Bytes image = goodImage();
             // An offset of 11 with 12 bytes of text would put the origin at -1.
             setWord(image, 4, static_cast<uint32_t>(TEXT.size() - 1));
             return image;
         },
         "line table offset lies before the text", -1},
        {"table offset moves the origin",
         [] {
             Bytes image = goodImage();
             // An offset of 19 makes the origin 7, while the first entry still says 6. The header
             // looks possible by itself; only the comparison with entry 0 shows the damage.
             setWord(image, 4, static_cast<uint32_t>(7 + TEXT.size()));
             return image;
         },
         "first line-table entry", 0},
        {"one byte past the end of the segment",
         [] {
             // The origin is one higher than in the sound image that ends with the segment, so the
             // table's last byte falls outside.
             return makeImage(0x10000 - 6 - 3, "x\r\nEND", {0x10000 - 9, 0x10000 - 6});
         },
         "64 KiB segment", -1},
        {"first entry not the first text byte",
         [] {
             Bytes image = goodImage();
             setWord(image, TABLE, 7);
             return image;
         },
         "first line-table entry", 0},
        {"entry off a line start",
         [] {
             Bytes image = goodImage();
             // 13 is the CR after "c", one past the start of that line at 12.
             setWord(image, TABLE + 4, 13);
             return image;
         },
         "not at a line start", 2},
        {"entry below the origin",
         [] {
             Bytes image = goodImage();
             // 2 is less than the origin, so taking the origin off gives -4, which is no place in
             // the text.
             setWord(image, TABLE + 2, 2);
             return image;
         },
         "not at a line start", 1},
        {"entries out of order",
         [] {
             Bytes image = goodImage();
             // 10 and 12 are both true line starts, but each belongs to the other's line. An entry
             // must give the start of its own line, so entry 1 is the first to fail.
             setWord(image, TABLE + 2, 12);
             setWord(image, TABLE + 4, 10);
             return image;
         },
         "not at a line start", 1},
        {"end entry not at the end line",
         [] {
             Bytes image = goodImage();
             setWord(image, TABLE + 6, 16);
             return image;
         },
         "not at a line start", 3},
        {"line ended by LF alone",
         [] {
             // The table treats the LF as a line end and is right on those terms, so the missing
             // CR is the one thing wrong.
             return makeImage(6, "ab\ncd\r\nEND", {6, 9, 13});
         },
         "does not end with CR LF", 0},
        {"lone CR inside a line",
         [] {
             // The CR is followed by "b", not LF, so it ends no line, though the line does close
             // with CR LF further on.
             return makeImage(6, "a\rb\r\nEND", {6, 11});
         },
         "does not end with CR LF", 0},
        {"line running into the end of the text",
         [] {
             // Entry 9 is the end of the text, which makes the end line empty and leaves "abc"
             // without a line end.
             return makeImage(6, "abc", {6, 9});
         },
         "does not end with CR LF", 0},
        {"end line holding a CR",
         [] {
             return makeImage(6, "ab\r\nE\rND", {6, 10});
         },
         "end line holds a line end", 1},
        {"end line holding a LF",
         [] {
             return makeImage(6, "ab\r\nEND\n", {6, 10});
         },
         "end line holds a line end", 1},
        {"end line ending with CR LF",
         [] {
             // Even a proper CR LF is refused here: the end line is closed by the end of the text.
             return makeImage(6, "ab\r\nEND\r\n", {6, 10});
         },
         "end line holds a line end", 1},
    };
    for (const DamageCase& c : cases) {
        const Bytes image = c.image();
        const ImageCheck check = validateSegmentImage(image.data(), image.size());
        ASSERT_FALSE(check.ok()) << c.name;
        EXPECT_NE(std::string(check.problem).find(c.problemPart), std::string::npos)
            << c.name << ": " << check.problem;
        EXPECT_EQ(check.entry, c.entry) << c.name;
    }
}

// The hosted image: "SDIM", version 3, text length, line count, the text,
// 32-bit line starts and "SDIM" again.
Bytes hostedImage(std::string_view text, const std::vector<uint32_t>& entries,
                  uint32_t version = 3) {
    Bytes image = {'S', 'D', 'I', 'M'};
    auto put32 = [&image](uint32_t value) {
        // Low byte first, by shifts of 0, 8, 16 and 24 bits; the cast keeps the low 8 bits of
        // each.
        for (int i = 0; i < 4; ++i) image.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    put32(version);
    put32(static_cast<uint32_t>(text.size()));
    put32(static_cast<uint32_t>(entries.size()));
    image.insert(image.end(), text.begin(), text.end());
    for (const uint32_t entry : entries) put32(entry);
    image.insert(image.end(), {'S', 'D', 'I', 'M'});
    return image;
}

TEST(HostedImageValidatorTest, AcceptsSoundImages) {
    // Entries count from the start of the text, so the starts 6, 10, 12, 15 of the 16-bit layout
    // become 0, 4, 6, 9.
    for (const Bytes& image : {hostedImage(TEXT, {0, 4, 6, 9}), hostedImage("END", {0})}) {
        EXPECT_TRUE(checkImageFrame(image.data(), image.size()).ok());
        const ImageCheck check = validateImage(image.data(), image.size());
        EXPECT_TRUE(check.ok()) << check.problem;
    }
}

// What the stub's quick check refuses, and what only the whole check finds.
TEST(HostedImageValidatorTest, RejectsDamagedImages) {
    // frameFindsIt says whether checkImageFrame must refuse the image as well; unknownVersion is
    // the version number reported, or 0 when the version isn't the trouble.
    struct Case {
        const char* name;
        Bytes image;
        std::string problemPart;
        bool frameFindsIt;
        uint32_t unknownVersion;
    };
    Bytes noMark = hostedImage(TEXT, {0, 4, 6, 9});
    noMark[0] = 'X';
    Bytes cut = hostedImage(TEXT, {0, 4, 6, 9});
    // The last letter of the closing mark gives way to a zero, so the length still agrees with the
    // header and the mark alone betrays the cut.
    cut.resize(cut.size() - 1);
    cut.push_back(0);  // a loader's zeros where the file was cut
    Bytes longer = hostedImage(TEXT, {0, 4, 6, 9});
    longer.push_back(0);
    // The quick check covers the marks, version, length, first entry and end line. It passes the
    // last two cases, where the damage lies between: entry 1 is 3 instead of 4, or the first line
    // ends in LF CR, the right two bytes in the wrong order.
    const Case cases[] = {
        {"no mark", noMark, "image mark", true, 0},
        {"newer version", hostedImage(TEXT, {0, 4, 6, 9}, 4), "newer format", true, 4},
        {"older version", hostedImage(TEXT, {0, 4, 6, 9}, 2), "older than version 3", true, 2},
        {"cut short", cut, "closing mark", true, 0},
        {"longer", longer, "longer than its header words", true, 0},
        {"first entry", hostedImage(TEXT, {1, 4, 6, 9}), "first line-table entry", true, 0},
        {"end line entry", hostedImage(TEXT, {0, 4, 6, 8}), "not at a line start", true, 0},
        {"end line past the text", hostedImage(TEXT, {0, 4, 6, 99}), "not at a line start", true,
         0},
        {"end line holds a line end", hostedImage("ab\r\nEND\r\n", {0, 4}), "end line holds", true,
         0},
        {"an entry inside", hostedImage(TEXT, {0, 3, 6, 9}), "not at a line start", false, 0},
        {"a line without CR LF", hostedImage("ab\n\r\r\nc\r\nEND", {0, 4, 6, 9}),
         "does not end with CR LF", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageCheck whole = validateImage(c.image.data(), c.image.size());
        ASSERT_FALSE(whole.ok());
        EXPECT_NE(std::string(whole.problem).find(c.problemPart), std::string::npos)
            << whole.problem;
        EXPECT_EQ(whole.unknownVersion, c.unknownVersion);
        // Checked in both directions: the quick check must refuse what it is meant to find and
        // also accept what it leaves to the whole check.
        EXPECT_EQ(checkImageFrame(c.image.data(), c.image.size()).ok(), !c.frameFindsIt);
    }
}

}  // namespace
}  // namespace selfdoc
