// The DOS executable as the writer lays it out: the MZ header field by
// field, the load module byte by byte, the largest document, the writing.
#include <gtest/gtest.h>

#include <filesystem>

#include "authoring/mz_writer.h"
#include "document/document_image.h"
#include "document/little_endian.h"
#include "dos_support.h"
#include "support/temp_folder.h"

namespace selfdoc {
namespace {
namespace fs = std::filesystem;
using dostest::buildExecutable;
using dostest::headerFor;

uint16_t wordAt(const std::vector<uint8_t>& bytes, size_t at) {
    return readLittleEndian16(bytes.data() + at);
}

// File offset of a segment offset of the load module.
size_t fileOffset(uint32_t segmentOffset) { return segmentOffset - DOS_ORIGIN + MZ_HEADER_SIZE; }

uint32_t imageHeaderOffset() { return DOS_ORIGIN + static_cast<uint32_t>(dosFlatImage().size()); }

uint32_t largestImage() { return SEGMENT_SIZE - DOS_STACK_RESERVE - imageHeaderOffset(); }

// A document of one line of `length` bytes whose image is `length` + 15
// bytes: 6 header bytes, the line with CR LF, "END", two table entries.
std::string oneLine(size_t length) { return std::string(length, 'x') + "\n"; }
constexpr size_t ONE_LINE_OVERHEAD = 15;

// The lines the tool hands to writeDosExecutable: `text` converted from UTF-8.
std::vector<std::vector<uint8_t>> linesOf(const std::string& text) {
    ConvertedText converted = convertText(text, Encoding::utf8);
    EXPECT_TRUE(converted.ok());
    return std::move(converted.lines);
}

TEST(DosLayoutTest, HeaderFieldsFollowFromTheFileSize) {
    // Module sizes: one whose file ends inside a page, one that fills its
    // last page exactly, and one of the size of the shipped image, 20,667
    // bytes: 41 pages, 251 bytes in the last, 0x0AF4 paragraphs to add.
    const uint32_t base = static_cast<uint32_t>(dosFlatImage().size()) + ONE_LINE_OVERHEAD;
    const uint32_t exactPages = ((MZ_HEADER_SIZE + base + 511) / 512 + 1) * 512 - MZ_HEADER_SIZE;
    for (const uint32_t moduleSize : {base + 100, exactPages, uint32_t{20667}}) {
        SCOPED_TRACE("module size " + std::to_string(moduleSize));
        const std::vector<uint8_t> exe = buildExecutable(oneLine(moduleSize - base));
        ASSERT_EQ(exe.size(), MZ_HEADER_SIZE + moduleSize);
        const uint32_t fileSize = static_cast<uint32_t>(exe.size());
        EXPECT_EQ(exe[0], 'M');
        EXPECT_EQ(exe[1], 'Z');
        EXPECT_EQ(wordAt(exe, 0x02), fileSize % 512);
        EXPECT_EQ(wordAt(exe, 0x04), (fileSize + 511) / 512);
        EXPECT_EQ(wordAt(exe, 0x06), 0);  // no relocations
        EXPECT_EQ(wordAt(exe, 0x08), 4);  // 64-byte header
        EXPECT_EQ(wordAt(exe, 0x0A), 0x1000 - (moduleSize + 15) / 16);
        EXPECT_EQ(wordAt(exe, 0x0C), 0xFFFF);  // maximum extra allocation
        EXPECT_EQ(wordAt(exe, 0x0E), 0xFFF0);  // SS
        EXPECT_EQ(wordAt(exe, 0x10), 0xFFFE);  // SP
        EXPECT_EQ(wordAt(exe, 0x12), 0);       // checksum
        EXPECT_EQ(wordAt(exe, 0x14), 0x0100);  // IP
        EXPECT_EQ(wordAt(exe, 0x16), 0xFFF0);  // CS
        EXPECT_EQ(wordAt(exe, 0x18), 0x40);    // relocation table offset
        EXPECT_EQ(wordAt(exe, 0x1A), 0);       // overlay
        for (size_t at = 0x1C; at < MZ_HEADER_SIZE; ++at) EXPECT_EQ(exe[at], 0) << "byte " << at;
        if (moduleSize == 20667) {
            EXPECT_EQ(wordAt(exe, 0x04), 41);
            EXPECT_EQ(wordAt(exe, 0x02), 251);
            EXPECT_EQ(wordAt(exe, 0x0A), 0x0AF4);
        }
        if (moduleSize == exactPages) {
            EXPECT_EQ(wordAt(exe, 0x02), 0);
        }
    }
}

TEST(DosLayoutTest, LoadModuleOpensWithTheCallInt20hAndTheSpaceLines) {
    const std::vector<uint8_t> exe = buildExecutable("Hello\n");
    const size_t start = MZ_HEADER_SIZE;
    ASSERT_EQ(exe[start], 0xE8);  // call near
    const uint32_t target = (DOS_ORIGIN + 3 + wordAt(exe, start + 1)) & 0xFFFF;
    EXPECT_GE(target, DOS_ORIGIN + 5 + 312);  // into the code after the space lines
    EXPECT_LT(target, imageHeaderOffset());
    EXPECT_EQ(exe[start + 3], 0xCD);  // INT 20h
    EXPECT_EQ(exe[start + 4], 0x20);
    size_t at = start + 5;
    for (const int spaces : {36, 33, 48, 47, 53, 33, 47}) {
        for (int i = 0; i < spaces; ++i) ASSERT_EQ(exe[at++], ' ') << "line of " << spaces;
        ASSERT_EQ(exe[at++], 0x0D);
        ASSERT_EQ(exe[at++], 0x0A);
    }
    EXPECT_EQ(exe[at++], 0x1A);
    EXPECT_EQ(at - start - 5, 312u);
}

TEST(DosLayoutTest, HeaderLineTextAndLineTableSitAtTheirSegmentOffsets) {
    const std::string text = "~1FFirst line\nsecond\n\nthe ~#1 label\nlast";
    const std::vector<std::string> lines = {"~1FFirst line", "second", "",
                                            "the ~#1 label", "last",   "END"};
    const std::vector<uint8_t> exe = buildExecutable(text, Encoding::utf8, "Layout banner");

    // The header line: the 80 bytes right before the document image.
    const HeaderText header = headerFor("Layout banner");
    const uint32_t imageHeader = imageHeaderOffset();
    for (uint32_t i = 0; i < SCREEN_COLUMNS; ++i)
        ASSERT_EQ(exe[fileOffset(imageHeader - SCREEN_COLUMNS + i)], header.bytes[i])
            << "byte " << i;

    // The image header's words.
    const uint32_t origin = imageHeader + SEGMENT_IMAGE_HEADER_SIZE;
    uint32_t textLength = 0;
    for (const std::string& line : lines) textLength += static_cast<uint32_t>(line.size()) + 2;
    textLength -= 2;  // the end line has no CR LF
    EXPECT_EQ(wordAt(exe, fileOffset(imageHeader)), textLength);
    EXPECT_EQ(wordAt(exe, fileOffset(imageHeader + 2)), lines.size());
    const uint32_t table = wordAt(exe, fileOffset(imageHeader + 4));
    EXPECT_EQ(table, origin + textLength);

    // Every entry points at its line in the segment, which ends in CR LF
    // (but the end line, which closes the text); the table ends the file.
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        const uint32_t entry = wordAt(exe, fileOffset(table + 2 * static_cast<uint32_t>(i)));
        const std::string stored(
            exe.begin() + static_cast<std::ptrdiff_t>(fileOffset(entry)),
            exe.begin() + static_cast<std::ptrdiff_t>(fileOffset(entry) + lines[i].size()));
        EXPECT_EQ(stored, lines[i]);
        if (i + 1 < lines.size()) {
            EXPECT_EQ(exe[fileOffset(entry) + lines[i].size()], 0x0D);
            EXPECT_EQ(exe[fileOffset(entry) + lines[i].size() + 1], 0x0A);
        } else {
            EXPECT_EQ(entry + lines[i].size(), table);
        }
    }
    EXPECT_EQ(exe.size(), fileOffset(table) + 2 * lines.size());
    EXPECT_EQ(wordAt(exe, fileOffset(table)), origin);
}

TEST(DosLayoutTest, FlatImageCarriedIsTheLinkedOneWithAllStorageInIt) {
    const std::vector<uint8_t> linked = dostest::readBytes(DOS_FLAT_IMAGE_FILE);
    const std::span<const uint8_t> carried = dosFlatImage();
    ASSERT_FALSE(linked.empty());
    EXPECT_TRUE(std::equal(carried.begin(), carried.end(), linked.begin(), linked.end()));
    std::string problem;
    const std::optional<DosCapacity> capacity = dosCapacity(carried, problem);
    ASSERT_TRUE(capacity) << problem;
    EXPECT_EQ(capacity->imageHeaderOffset, imageHeaderOffset());
    EXPECT_EQ(capacity->largestImage, largestImage());
}

TEST(DosLayoutTest, LargestDocumentFitsAndOneByteMoreIsRefusedWithBothFigures) {
    const size_t largest = largestImage();
    const DosExecutable fits = layoutDosExecutable(
        dosFlatImage(), oneLine(largest - ONE_LINE_OVERHEAD), Encoding::utf8, headerFor("big"));
    ASSERT_TRUE(fits.ok()) << fits.error->message;
    EXPECT_EQ(fits.bytes.size() - MZ_HEADER_SIZE + DOS_ORIGIN, SEGMENT_SIZE - DOS_STACK_RESERVE);

    const DosExecutable refused = layoutDosExecutable(
        dosFlatImage(), oneLine(largest - ONE_LINE_OVERHEAD + 1), Encoding::utf8, headerFor("big"));
    ASSERT_FALSE(refused.ok());
    EXPECT_FALSE(refused.flatImageDamaged);
    const auto withCommas = [](size_t value) {
        std::string digits = std::to_string(value);
        for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
        return digits;
    };
    const std::string& message = refused.error->message;
    EXPECT_NE(message.find(withCommas(largest + 1) + " bytes"), std::string::npos) << message;
    EXPECT_NE(message.find("room for " + withCommas(largest)), std::string::npos) << message;
}

TEST(DosLayoutTest, DocumentErrorsKeepTheirPlace) {
    const DosExecutable built =
        layoutDosExecutable(dosFlatImage(), "fine\nbad\rline\n", Encoding::utf8, headerFor("x"));
    ASSERT_FALSE(built.ok());
    EXPECT_FALSE(built.flatImageDamaged);
    EXPECT_EQ(built.error->line, 2);
    EXPECT_EQ(built.error->column, 4);
}

TEST(DosLayoutTest, DamagedFlatImageIsNamedAsSuch) {
    const std::span<const uint8_t> good = dosFlatImage();
    struct Case {
        const char* what;
        size_t at;  // byte to change, or the length to keep when `truncate`
        bool truncate;
        const char* expected;
    };
    const Case cases[] = {
        {"no call", 0, false, "near call"},
        {"no INT 20h", 4, false, "INT 20h"},
        {"space line", 40, false, "space lines"},
        {"too short", 100, true, "shorter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> flat(good.begin(), good.end());
        if (c.truncate)
            flat.resize(c.at);
        else
            flat[c.at] ^= 0x55;
        const DosExecutable built =
            layoutDosExecutable(flat, "text\n", Encoding::utf8, headerFor("x"));
        ASSERT_FALSE(built.ok());
        EXPECT_TRUE(built.flatImageDamaged);
        EXPECT_NE(built.error->message.find(c.expected), std::string::npos) << built.error->message;
    }
}

TEST(DosLayoutTest, WritingReplacesTheTargetOnlyWhenComplete) {
    testing::TempFolder folder{"dos"};
    const fs::path target = folder.path() / "DOC.EXE";
    const HeaderText header = headerFor("written");

    ASSERT_TRUE(writeDosExecutable(target.string(), linesOf("one\ntwo\n"), header).ok());
    const DosExecutable expected =
        layoutDosExecutable(dosFlatImage(), "one\ntwo\n", Encoding::utf8, header);
    EXPECT_EQ(dostest::readBytes(target), expected.bytes);

    // A refused document leaves the old file whole, and no stray file.
    const DosWriteResult refused =
        writeDosExecutable(target.string(), linesOf(oneLine(70000)), header);
    ASSERT_TRUE(refused.documentError);
    EXPECT_TRUE(refused.fileError.empty());
    EXPECT_EQ(dostest::readBytes(target), expected.bytes);
    EXPECT_EQ(dostest::filesIn(folder.path()).size(), 1u);

    // A folder that does not exist: a clear error, nothing made.
    const DosWriteResult missing = writeDosExecutable(
        (folder.path() / "no-such-folder" / "DOC.EXE").string(), linesOf("one\n"), header);
    EXPECT_FALSE(missing.documentError);
    EXPECT_NE(missing.fileError.find("no-such-folder"), std::string::npos) << missing.fileError;
    EXPECT_FALSE(fs::exists(folder.path() / "no-such-folder"));
}

}  // namespace
}  // namespace selfdoc
