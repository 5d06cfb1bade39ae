#include "authoring/slot_trim.h"

#include "document/document_slot.h"
#include "document/little_endian.h"

namespace selfdoc {
namespace {

constexpr char NOT_LAST[] =
    "its document slot is not the end of its last loaded segment, so the program cannot end "
    "after the document";

uint64_t read64(const uint8_t* bytes) {
    return readLittleEndian32(bytes) | static_cast<uint64_t>(readLittleEndian32(bytes + 4)) << 32;
}

void write64(uint8_t* bytes, uint64_t value) {
    writeLittleEndian32(bytes, static_cast<uint32_t>(value));
    writeLittleEndian32(bytes + 4, static_cast<uint32_t>(value >> 32));
}

// Where the fields of the ELF header and of a program header stand, for
// 32-bit and for 64-bit programs.
struct ElfLayout {
    bool wide;
    size_t phoff, shoff, phentsize, phnum, shnum, shstrndx;  // in the ELF header
    size_t type, offset, filesz, memsz;                      // in a program header
};
constexpr ElfLayout ELF32{false, 28, 32, 42, 44, 48, 50, 0, 4, 16, 20};
constexpr ElfLayout ELF64{true, 32, 40, 54, 56, 60, 62, 0, 8, 32, 40};
constexpr uint32_t PT_LOAD = 1;

std::string trimElf(std::vector<uint8_t>& program, size_t slot, size_t used, size_t size) {
    if (program.size() < 64 || program[5] != 1) return "it is no little-endian ELF program";
    const ElfLayout& elf = program[4] == 2 ? ELF64 : ELF32;
    uint8_t* bytes = program.data();
    const auto word = [&](size_t at) -> uint64_t {
        return elf.wide ? read64(bytes + at) : readLittleEndian32(bytes + at);
    };
    const uint64_t phoff = word(elf.phoff);
    const uint16_t entry = readLittleEndian16(bytes + elf.phentsize);
    const uint16_t count = readLittleEndian16(bytes + elf.phnum);
    if (entry < (elf.wide ? 56 : 32) || phoff > program.size() ||
        (program.size() - phoff) / entry < count)
        return "its program headers lie outside the file";
    // The loaded segment that ends last in the file must end with the slot.
    const uint64_t slotEnd = slot + SLOT_IMAGE_OFFSET + SLOT_CAPACITY;
    const uint64_t cut = slot + used;
    const uint64_t grownEnd = slot + size;
    size_t last = 0;
    uint64_t lastEnd = 0;
    for (uint16_t i = 0; i < count; ++i) {
        const size_t header = phoff + size_t{i} * entry;
        const uint64_t end = word(header + elf.offset) + word(header + elf.filesz);
        if (readLittleEndian32(bytes + header + elf.type) == PT_LOAD && end >= lastEnd) {
            last = header;
            lastEnd = end;
        } else if (end > cut && word(header + elf.filesz) != 0) {
            return NOT_LAST;  // another header names bytes the cut removes
        }
    }
    const uint64_t start = word(last + elf.offset);
    if (lastEnd != slotEnd || start > slot || word(last + elf.memsz) < slotEnd - start)
        return NOT_LAST;
    const uint64_t fileSize = cut - start;
    // Grown, the slot ends the segment's memory after the document.
    const uint64_t memorySize = word(last + elf.memsz);
    const uint64_t grownSize = grownEnd > slotEnd ? memorySize + (grownEnd - slotEnd) : memorySize;
    if (!elf.wide && grownSize > 0xFFFFFFFFu)
        return "the document is too large for a 32-bit program";
    if (elf.wide) {
        write64(bytes + last + elf.filesz, fileSize);
        write64(bytes + last + elf.memsz, grownSize);
    } else {
        writeLittleEndian32(bytes + last + elf.filesz, static_cast<uint32_t>(fileSize));
        writeLittleEndian32(bytes + last + elf.memsz, static_cast<uint32_t>(grownSize));
    }
    // The section headers follow the slot in the file; the cut drops them,
    // or a grown slot's document overwrites them (a program needs none to
    // run).
    if (word(elf.shoff) >= slot) {
        if (elf.wide)
            write64(bytes + elf.shoff, 0);
        else
            writeLittleEndian32(bytes + elf.shoff, 0);
        writeLittleEndian16(bytes + elf.shnum, 0);
        writeLittleEndian16(bytes + elf.shstrndx, 0);
    }
    program.resize(cut);
    return "";
}

constexpr char NOT_LAST_SECTION[] =
    "its document slot is not the end of its last section, so the program cannot end after "
    "the document";

// PE: the section that holds the slot must be the file's last bytes; its
// raw size becomes the used part rounded up to the file alignment.
std::string trimPe(std::vector<uint8_t>& program, size_t slot, size_t used, size_t grown) {
    uint8_t* bytes = program.data();
    const size_t size = program.size();
    if (size < 0x40) return "it is no PE program";
    const uint32_t pe = readLittleEndian32(bytes + 0x3C);
    if (pe > size - 24 || readLittleEndian32(bytes + pe) != 0x00004550)  // "PE\0\0"
        return "it is no PE program";
    const uint16_t sections = readLittleEndian16(bytes + pe + 6);
    const size_t optional = pe + 24;
    const size_t table = optional + readLittleEndian16(bytes + pe + 20);
    if (optional + 40 > size || table > size || (size - table) / 40 < sections)
        return "its section table lies outside the file";
    const uint32_t alignment = readLittleEndian32(bytes + optional + 36);
    if (alignment == 0 || (alignment & (alignment - 1)) != 0)
        return "its file alignment is not a power of two";
    const uint64_t slotEnd = slot + SLOT_IMAGE_OFFSET + SLOT_CAPACITY;
    size_t holder = 0;  // the section table entry of the slot's section
    uint64_t lastEnd = 0;
    uint64_t lastAddress = 0;  // where the last section in memory starts
    for (uint16_t i = 0; i < sections; ++i) {
        const size_t entry = table + size_t{i} * 40;
        const uint64_t start = readLittleEndian32(bytes + entry + 20);
        const uint64_t end = start + readLittleEndian32(bytes + entry + 16);
        if (end > lastEnd) lastEnd = end;
        if (start <= slot && slotEnd <= end) holder = entry;
        const uint64_t address = readLittleEndian32(bytes + entry + 12);
        if (address > lastAddress) lastAddress = address;
    }
    if (holder == 0) return NOT_LAST_SECTION;
    const uint32_t start = readLittleEndian32(bytes + holder + 20);
    const uint32_t raw = readLittleEndian32(bytes + holder + 16);
    if (start + uint64_t{raw} != lastEnd || lastEnd != size ||
        readLittleEndian32(bytes + holder + 8) < slotEnd - start)
        return NOT_LAST_SECTION;
    const uint64_t rounded = (slot + used - start + alignment - 1) & ~uint64_t{alignment - 1};
    const uint64_t grownEnd = slot + grown;
    const bool grows = grownEnd > slotEnd;
    const uint32_t newRaw = static_cast<uint32_t>(rounded < raw || grows ? rounded : raw);
    if (grows) {
        // Grown, the slot's section must be the last in memory too, and
        // its memory ends after the document; so does the program's.
        const uint32_t address = readLittleEndian32(bytes + holder + 12);
        if (address != lastAddress) return NOT_LAST_SECTION;
        const uint64_t virtualSize = readLittleEndian32(bytes + holder + 8) + (grownEnd - slotEnd);
        const uint32_t sectionAlignment = readLittleEndian32(bytes + optional + 32);
        if (sectionAlignment == 0 || (sectionAlignment & (sectionAlignment - 1)) != 0)
            return "its section alignment is not a power of two";
        const uint64_t imageSize =
            (address + virtualSize + sectionAlignment - 1) & ~uint64_t{sectionAlignment - 1};
        if (imageSize > 0x7FFFFFFFu) return "the document is too large for a Windows program";
        writeLittleEndian32(bytes + holder + 8, static_cast<uint32_t>(virtualSize));
        writeLittleEndian32(bytes + optional + 56, static_cast<uint32_t>(imageSize));
    }
    writeLittleEndian32(bytes + holder + 16, newRaw);
    // The optional header's sum of initialised data changes by as much.
    const uint32_t initialised = readLittleEndian32(bytes + optional + 8);
    writeLittleEndian32(bytes + optional + 8, initialised - raw + newRaw);
    program.resize(start + size_t{newRaw});
    return "";
}

}  // namespace

std::string trimSlot(std::vector<uint8_t>& program, size_t slot, size_t used, size_t size) {
    if (program.size() >= 4 && program[0] == 0x7F && program[1] == 'E' && program[2] == 'L' &&
        program[3] == 'F')
        return trimElf(program, slot, used, size);
    if (program.size() >= 2 && program[0] == 'M' && program[1] == 'Z')
        return trimPe(program, slot, used, size);
    return "it is neither an ELF nor a PE program";
}

}  // namespace selfdoc
