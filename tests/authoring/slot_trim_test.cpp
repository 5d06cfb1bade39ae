/*
 * These tests build small ELF and PE programs in memory, each with a document slot at a fixed
 * offset, and have trimSlot cut off the slot's unused tail. A successful cut must shorten the file
 * and correct the sizes in its headers. When the slot is not the last thing loaded from the file,
 * the call must answer a reason and leave the bytes alone. The builders fill in only some header
 * fields and leave the rest zero.
 */
#include "authoring/slot_trim.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "document/document_slot.h"
#include "document/little_endian.h"

namespace selfdoc {
namespace {

// The slot at its full size: what precedes the image in it, then the whole capacity.
constexpr size_t SLOT_BYTES = SLOT_IMAGE_OFFSET + SLOT_CAPACITY;
constexpr size_t SLOT_AT = 0x1000;  // where the slot starts in each test program
// The part of the slot to keep, as if its image were 100 bytes long.
constexpr size_t USED = SLOT_IMAGE_OFFSET + 100;

// Stores the low half first, as a 64-bit little-endian field needs.
void put64(uint8_t* at, uint64_t value) {
    writeLittleEndian32(at, static_cast<uint32_t>(value));
    writeLittleEndian32(at + 4, static_cast<uint32_t>(value >> 32));
}

// The program header fields the tests vary. Type 1 is a loadable segment and type 4 a note;
// addresses stay zero.
struct Segment {
    uint32_t type;
    uint64_t offset, fileSize, memorySize;
};

// A little-endian ELF program of `wide` (64-bit) or 32-bit layout with the
// given program headers, the slot at SLOT_AT and section headers after
// `end`.
std::vector<uint8_t> elfProgram(bool wide, const std::vector<Segment>& segments, size_t end) {
    // The 0x100 bytes after `end` are just enough for the four section headers announced below, at
    // 64 bytes each in the 64-bit format.
    std::vector<uint8_t> program(end + 0x100, 0);
    uint8_t* bytes = program.data();
    bytes[0] = 0x7F, bytes[1] = 'E', bytes[2] = 'L', bytes[3] = 'F';
    bytes[4] = wide ? 2 : 1;
    bytes[5] = 1;
    // The program headers follow the file header directly, which is 64 bytes long in the 64-bit
    // format and 52 in the 32-bit one. The field offsets below differ for the same reason:
    // addresses and offsets double in width.
    const size_t phoff = wide ? 64 : 52;
    const uint16_t entry = wide ? 56 : 32;
    if (wide) {
        put64(bytes + 32, phoff);
        put64(bytes + 40, end);
    } else {
        writeLittleEndian32(bytes + 28, static_cast<uint32_t>(phoff));
        writeLittleEndian32(bytes + 32, static_cast<uint32_t>(end));
    }
    writeLittleEndian16(bytes + (wide ? 54 : 42), entry);
    writeLittleEndian16(bytes + (wide ? 56 : 44), static_cast<uint16_t>(segments.size()));
    writeLittleEndian16(bytes + (wide ? 60 : 48), 4);
    for (size_t i = 0; i < segments.size(); ++i) {
        uint8_t* header = bytes + phoff + i * entry;
        const Segment& s = segments[i];
        writeLittleEndian32(header, s.type);
        if (wide) {
            put64(header + 8, s.offset);
            put64(header + 32, s.fileSize);
            put64(header + 40, s.memorySize);
        } else {
            writeLittleEndian32(header + 4, static_cast<uint32_t>(s.offset));
            writeLittleEndian32(header + 16, static_cast<uint32_t>(s.fileSize));
            writeLittleEndian32(header + 20, static_cast<uint32_t>(s.memorySize));
        }
    }
    return program;
}

// Reads the low 32 bits even in the 64-bit format, which is enough for the small sizes used here.
uint64_t fileSizeOf(const std::vector<uint8_t>& program, bool wide, size_t index) {
    const size_t header = (wide ? 64 : 52) + index * (wide ? 56 : 32);
    return wide ? readLittleEndian32(&program[header + 32])
                : readLittleEndian32(&program[header + 16]);
}

// The slot's segment starts at 0x800, so 0x1000 - 0x800 = 0x800 bytes of it precede the slot and
// must survive: its new file size is 0x800 + USED. The code segment before it keeps its size.
TEST(SlotTrimTest, CutsAnElfProgramAfterTheDocument) {
    for (const bool wide : {false, true}) {
        // Code, then the slot's own segment from 0x800 on.
        std::vector<uint8_t> program = elfProgram(
            wide,
            {{1, 0, 0x800, 0x800}, {1, 0x800, SLOT_AT - 0x800 + SLOT_BYTES, SLOT_AT + SLOT_BYTES}},
            SLOT_AT + SLOT_BYTES);
        EXPECT_EQ(trimSlot(program, SLOT_AT, USED), "") << wide;
        EXPECT_EQ(program.size(), SLOT_AT + USED) << wide;
        EXPECT_EQ(fileSizeOf(program, wide, 1), SLOT_AT - 0x800 + USED) << wide;
        EXPECT_EQ(fileSizeOf(program, wide, 0), 0x800u) << wide;
        // The section headers were past the cut.
        EXPECT_EQ(readLittleEndian32(&program[wide ? 40 : 32]), 0u) << wide;
        // Offset and count are both cleared, or the header would point to section headers that are
        // no longer in the file.
        EXPECT_EQ(readLittleEndian16(&program[wide ? 60 : 48]), 0u) << wide;
    }
}

// In each case a cut would lose bytes that something else needs, or the segment does not cover the
// slot in file or memory. The note lies inside the slot's range but starts right at the cut, so
// its contents would be gone.
TEST(SlotTrimTest, RefusesASlotThatDoesNotEndTheLoadedPart) {
    const size_t end = SLOT_AT + SLOT_BYTES;
    struct Case {
        const char* what;
        std::vector<Segment> segments;
    };
    const Case cases[] = {
        {"a segment loaded after the slot's",
         {{1, 0, SLOT_AT + SLOT_BYTES, SLOT_AT + SLOT_BYTES}, {1, end, 0x100, 0x100}}},
        {"the slot's segment going on past it",
         {{1, 0, SLOT_AT + SLOT_BYTES + 0x10, SLOT_AT + SLOT_BYTES + 0x10}}},
        {"the slot's segment ending before it", {{1, 0, SLOT_AT, SLOT_AT}}},
        {"a note after the cut", {{1, 0, end, end}, {4, SLOT_AT + USED, 0x10, 0x10}}},
        {"memory smaller than the slot", {{1, 0, end, SLOT_AT}}},
    };
    for (const Case& c : cases) {
        for (const bool wide : {false, true}) {
            std::vector<uint8_t> program = elfProgram(wide, c.segments, end + 0x100);
            const std::vector<uint8_t> before = program;
            EXPECT_NE(trimSlot(program, SLOT_AT, USED).find("not the end of its last loaded"),
                      std::string::npos)
                << c.what << wide;
            // A refusal must come before any change, so the caller still has a whole program.
            EXPECT_EQ(program, before) << c.what << wide;
        }
    }
}

TEST(SlotTrimTest, RefusesProgramHeadersOutsideTheFile) {
    std::vector<uint8_t> program = elfProgram(true, {{1, 0, 0x10, 0x10}}, 0x200);
    // At offset 56 the 64-bit header holds the number of program headers. 0x7FFF of them at 56
    // bytes each would take 1,834,952 bytes, while the file has 0x300.
    writeLittleEndian16(&program[56], 0x7FFF);  // far more headers than the file holds
    EXPECT_EQ(trimSlot(program, SLOT_AT, USED), "its program headers lie outside the file");
}

// The section fields the tests vary: size in memory, size in the file and where the file data
// starts.
struct Section {
    uint32_t virtualSize, rawSize, rawStart;
};

// A PE program with the given sections (file alignment 0x200), `trailing`
// bytes after the last one's raw data.
std::vector<uint8_t> peProgram(const std::vector<Section>& sections, size_t trailing) {
    // Even without sections the file has 0x400 bytes, room for the headers and the section table,
    // which starts at 0x80 + 24 + 240.
    size_t end = 0x400;
    for (const Section& section : sections)
        end = std::max<size_t>(end, section.rawStart + section.rawSize);
    std::vector<uint8_t> program(end + trailing, 0);
    uint8_t* bytes = program.data();
    bytes[0] = 'M', bytes[1] = 'Z';
    const size_t pe = 0x80;
    writeLittleEndian32(bytes + 0x3C, pe);
    bytes[pe] = 'P', bytes[pe + 1] = 'E';
    writeLittleEndian16(bytes + pe + 6, static_cast<uint16_t>(sections.size()));
    // The size of the optional header. The section table is found by skipping this many bytes, so
    // it must match the 240 used below.
    writeLittleEndian16(bytes + pe + 20, 240);
    writeLittleEndian32(bytes + pe + 24 + 8, 0x20000);  // the initialised data
    writeLittleEndian32(bytes + pe + 24 + 36, 0x200);
    for (size_t i = 0; i < sections.size(); ++i) {
        uint8_t* entry = bytes + pe + 24 + 240 + i * 40;
        writeLittleEndian32(entry + 8, sections[i].virtualSize);
        writeLittleEndian32(entry + 16, sections[i].rawSize);
        writeLittleEndian32(entry + 20, sections[i].rawStart);
    }
    return program;
}

// The file size of a section that starts at 0x800 and holds the slot, rounded up to the next
// multiple of 0x200: 0x801 would become 0xA00, while 0x800 stays.
constexpr uint32_t SLOT_RAW = (SLOT_AT - 0x800 + SLOT_BYTES + 0x1FF) & ~0x1FFu;

// A PE section's file data has to fill whole alignment units, so the cut falls at or a little
// after the end of the used part. The size in memory stays 0x12000, so the section keeps its
// extent once loaded. The total of initialised data shrinks by exactly the bytes removed from the
// file.
TEST(SlotTrimTest, CutsAPeProgramAtTheFileAlignment) {
    std::vector<uint8_t> program =
        peProgram({{0x400, 0x400, 0x400}, {0x12000, SLOT_RAW, 0x800}}, 0);
    EXPECT_EQ(trimSlot(program, SLOT_AT, USED), "");
    const uint32_t raw = (SLOT_AT - 0x800 + USED + 0x1FF) & ~0x1FFu;
    EXPECT_EQ(program.size(), 0x800 + raw);
    EXPECT_EQ(readLittleEndian32(&program[0x80 + 24 + 240 + 40 + 16]), raw);
    EXPECT_EQ(readLittleEndian32(&program[0x80 + 24 + 240 + 40 + 8]), 0x12000u);
    EXPECT_EQ(readLittleEndian32(&program[0x80 + 24 + 8]), 0x20000 - (SLOT_RAW - raw));
}

// The third case has a section 0x1000 bytes long in memory. The slot starts 0x800 into it, which
// leaves it only 0x800 bytes.
TEST(SlotTrimTest, RefusesAPeSlotThatIsNotTheFilesEnd) {
    const struct {
        const char* what;
        std::vector<Section> sections;
        size_t trailing;
    } cases[] = {
        {"a section after the slot's",
         {{0x12000, SLOT_RAW, 0x800}, {0x200, 0x200, 0x800 + SLOT_RAW}},
         0},
        {"bytes after the last section", {{0x12000, SLOT_RAW, 0x800}}, 0x200},
        {"memory smaller than the slot", {{0x1000, SLOT_RAW, 0x800}}, 0},
        {"no section holding the slot", {{0x400, 0x400, 0x400}}, 0},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> program = peProgram(c.sections, c.trailing);
        // The case with no section for the slot builds a file of only 0x800 bytes. Zeros are added
        // so that the slot lies inside the file and the sections remain the reason to refuse.
        if (program.size() < SLOT_AT + SLOT_BYTES) program.resize(SLOT_AT + SLOT_BYTES);
        const std::vector<uint8_t> before = program;
        EXPECT_NE(trimSlot(program, SLOT_AT, USED).find("not the end of its last section"),
                  std::string::npos)
            << c.what;
        EXPECT_EQ(program, before) << c.what;
    }
}

TEST(SlotTrimTest, RefusesAProgramOfAnotherFormat) {
    // The file is long enough for the whole slot but begins with neither the ELF mark nor MZ, so
    // only its format is at fault.
    std::vector<uint8_t> program(SLOT_AT + SLOT_BYTES, 'x');
    EXPECT_EQ(trimSlot(program, SLOT_AT, USED), "it is neither an ELF nor a PE program");
}

}  // namespace
}  // namespace selfdoc
