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

std::string trimElf(std::vector<uint8_t>& program, size_t slot, size_t used) {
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
    if (elf.wide)
        write64(bytes + last + elf.filesz, fileSize);
    else
        writeLittleEndian32(bytes + last + elf.filesz, static_cast<uint32_t>(fileSize));
    // The section headers follow the slot in the file; the cut drops them
    // (a program needs none to run).
    if (word(elf.shoff) >= cut) {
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

}  // namespace

std::string trimSlot(std::vector<uint8_t>& program, size_t slot, size_t used) {
    if (program.size() >= 4 && program[0] == 0x7F && program[1] == 'E' && program[2] == 'L' &&
        program[3] == 'F')
        return trimElf(program, slot, used);
    return "";
}

}  // namespace selfdoc
