#include "tool/program_check.h"

#include <algorithm>

#include "document/document_slot.h"
#include "document/image_validator.h"
#include "document/little_endian.h"
#include "text/number_text.h"
#include "tool/build_dos.h"
#include "tool/build_web.h"
#include "tool/targets.h"

namespace selfdoc::tool {
namespace {

uint64_t read64(const uint8_t* bytes) {
    return readLittleEndian32(bytes) | static_cast<uint64_t>(readLittleEndian32(bytes + 4)) << 32;
}

std::string bytes(uint64_t count) {
    return withSeparators(count) + (count == 1 ? " byte" : " bytes");
}

// The lines of a sound document image: its line table's, less the end
// line that closes every image.
uint32_t documentLines(const uint8_t* image) { return readLittleEndian32(image + 12) - 1u; }

// "it needs the file's bytes up to N, but the file ends at M": the words
// for a part the file no longer holds.
std::string cutShort(const std::string& part, uint64_t end, uint64_t size) {
    return part + " reaches to byte " + withSeparators(end) + ", but the file ends at byte " +
           withSeparators(size) + ": it was cut short by " + bytes(end - size);
}

// The target whose stub has this ELF machine, or the PE machine.
const Target* targetOfMachine(uint16_t machine, bool pe) {
    for (const Target& target : knownTargets()) {
        if (target.stubFile == nullptr || target.stub.machine != machine) continue;
        if ((target.stub.mismatch == peMismatch) == pe) return &target;
    }
    return nullptr;
}

// The document slot in [from, to) of the file: its image validated. Sets
// the check's problem (or its lines).
void checkSlot(const std::vector<uint8_t>& file, uint64_t from, uint64_t to, ProgramCheck& check) {
    const auto begin =
        file.begin() + static_cast<std::ptrdiff_t>(std::min<uint64_t>(from, file.size()));
    const auto end =
        file.begin() + static_cast<std::ptrdiff_t>(std::min<uint64_t>(to, file.size()));
    const auto found = std::search(begin, end, std::begin(SLOT_MARKER), std::end(SLOT_MARKER));
    if (found == end) {
        check.problem = "it has no document slot where its viewer reads one";
        return;
    }
    const size_t slot = static_cast<size_t>(found - file.begin());
    const size_t size = file.size();
    if (size < slot + SLOT_IMAGE_OFFSET) {
        check.problem = cutShort("its document slot's header", slot + SLOT_IMAGE_OFFSET, size);
        return;
    }
    const uint32_t capacity = readLittleEndian32(&file[slot + SLOT_CAPACITY_OFFSET]);
    const uint32_t length = readLittleEndian32(&file[slot + SLOT_LENGTH_OFFSET]);
    if (capacity < SLOT_CAPACITY || length > capacity) {
        check.problem = "its document slot is damaged (it says it holds " + bytes(length) + " of " +
                        bytes(capacity) + ")";
        return;
    }
    if (length == 0) {
        check.problem = "its document slot is empty";
        check.emptyStub = true;
        return;
    }
    const uint64_t imageEnd = slot + SLOT_IMAGE_OFFSET + uint64_t{length};
    if (imageEnd > size) {
        check.problem = cutShort("its document", imageEnd, size);
        return;
    }
    const ImageCheck image = validateImage(&file[slot + SLOT_IMAGE_OFFSET], length);
    if (!image.ok()) {
        check.problem = std::string("its document is damaged (") + image.problem + ")";
        return;
    }
    check.lines = documentLines(&file[slot + SLOT_IMAGE_OFFSET]);
}

// A Linux program: every part its program headers name is in the file
// (the kernel maps them all when it starts it), and its slot is sound.
void checkElf(const std::vector<uint8_t>& file, ProgramCheck& check) {
    const size_t size = file.size();
    if (size < 20) {
        check.kind = "an ELF program";
        check.problem = cutShort("its ELF header", 52, size);
        return;
    }
    const bool wide = file[4] == 2;
    const uint16_t machine = readLittleEndian16(&file[18]);
    const Target* target = targetOfMachine(machine, false);
    if (file[5] != 1 || target == nullptr) return;  // no machine selfdoc builds for
    check.kind = std::string("a program for ") + target->name;
    const size_t headerSize = wide ? 64 : 52;
    if (size < headerSize) {
        check.problem = cutShort("its ELF header", headerSize, size);
        return;
    }
    const uint8_t* elf = file.data();
    const uint64_t table = wide ? read64(elf + 32) : readLittleEndian32(elf + 28);
    const uint64_t entry = readLittleEndian16(elf + (wide ? 54 : 42));
    const uint64_t count = readLittleEndian16(elf + (wide ? 56 : 44));
    if (entry < (wide ? 56u : 32u) || count == 0) {
        check.problem = "its ELF header names no program headers";
        return;
    }
    if (table + entry * count > size) {
        check.problem = cutShort("its program header table", table + entry * count, size);
        return;
    }
    uint64_t lastStart = 0;
    uint64_t lastEnd = 0;
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* header = elf + table + i * entry;
        const uint64_t offset = wide ? read64(header + 8) : readLittleEndian32(header + 4);
        const uint64_t fileSize = wide ? read64(header + 32) : readLittleEndian32(header + 16);
        if (fileSize == 0) continue;
        const uint64_t end = offset + fileSize;
        if (end < offset || end > size) {
            check.problem =
                cutShort("its segment " + std::to_string(i + 1) + " (bytes " +
                             withSeparators(offset) + " to " + withSeparators(end) + ")",
                         end, size);
            return;
        }
        if (readLittleEndian32(header) == 1 && end >= lastEnd) {  // PT_LOAD
            lastStart = offset;
            lastEnd = end;
        }
    }
    checkSlot(file, lastStart, lastEnd, check);
}

// A Windows program: its headers and every section's bytes in the file,
// and its slot sound.
void checkPe(const std::vector<uint8_t>& file, uint32_t pe, ProgramCheck& check) {
    const size_t size = file.size();
    check.kind = "a Windows program";
    if (uint64_t{pe} + 24 > size) {
        check.problem = cutShort("its PE header", uint64_t{pe} + 24, size);
        return;
    }
    const uint16_t machine = readLittleEndian16(&file[pe + 4]);
    if (const Target* target = targetOfMachine(machine, true))
        check.kind = std::string("a program for ") + target->name;
    const uint16_t sections = readLittleEndian16(&file[pe + 6]);
    const uint64_t table = pe + 24 + uint64_t{readLittleEndian16(&file[pe + 20])};
    if (table + 40 * uint64_t{sections} > size) {
        check.problem = cutShort("its section table", table + 40 * uint64_t{sections}, size);
        return;
    }
    uint64_t slotStart = 0;
    uint64_t slotEnd = 0;
    for (uint16_t i = 0; i < sections; ++i) {
        const uint8_t* entry = &file[table + 40 * size_t{i}];
        const uint64_t start = readLittleEndian32(entry + 20);
        const uint64_t end = start + readLittleEndian32(entry + 16);
        std::string name(reinterpret_cast<const char*>(entry), 8);
        name.resize(name.find('\0') == std::string::npos ? 8 : name.find('\0'));
        if (end > size) {
            check.problem = cutShort("its section " + name, end, size);
            return;
        }
        if (name == SLOT_SECTION) {
            slotStart = start;
            slotEnd = end;
        }
    }
    if (slotEnd == 0) {
        check.problem = "it has no " SLOT_SECTION " section, where its viewer reads its document";
        return;
    }
    checkSlot(file, slotStart, slotEnd, check);
}

// A DOS program: the load module its MZ header names is in the file, and
// the rest as this selfdoc lays it out (when it carries the DOS program).
void checkMz(const std::vector<uint8_t>& file, ProgramCheck& check) {
    const size_t size = file.size();
    check.kind = "a DOS program";
    if (size < 28) {
        check.problem = cutShort("its MZ header", 28, size);
        return;
    }
    const uint32_t lastPage = readLittleEndian16(&file[2]);
    const uint32_t pages = readLittleEndian16(&file[4]);
    const uint64_t loaded = uint64_t{pages} * 512 - (lastPage == 0 ? 0 : 512 - lastPage);
    if (pages == 0 || lastPage >= 512) {
        check.problem = "its MZ header's size fields are damaged";
        return;
    }
    if (loaded > size) {
        check.problem = cutShort("the program its MZ header names", loaded, size);
        return;
    }
    checkDosProgram(file, check.problem, check.lines, check.unchecked);
}

void checkWeb(const std::vector<uint8_t>& file, ProgramCheck& check) {
    check.kind = "a web page";
    const std::string_view page(reinterpret_cast<const char*>(file.data()), file.size());
    if (page.find("<meta name=\"generator\" content=\"selfdoc\">") == std::string_view::npos) {
        check.kind.clear();
        return;
    }
    checkWebPage(page, check.problem, check.lines, check.unchecked);
}

bool startsWith(const std::vector<uint8_t>& file, std::string_view text) {
    return file.size() >= text.size() && std::equal(text.begin(), text.end(), file.begin());
}

}  // namespace

ProgramCheck checkProgram(const std::vector<uint8_t>& file) {
    ProgramCheck check;
    if (startsWith(file,
                   "\x7F"
                   "ELF")) {
        checkElf(file, check);
    } else if (startsWith(file, "MZ")) {
        // A Windows program names its PE header at 0x3C; a DOS one built
        // by selfdoc has zeros there.
        const uint32_t pe = file.size() >= 0x40 ? readLittleEndian32(&file[0x3C]) : 0;
        if (pe != 0)
            checkPe(file, pe, check);
        else
            checkMz(file, check);
    } else if (startsWith(file, "<!DOCTYPE html>")) {
        checkWeb(file, check);
    }
    return check;
}

}  // namespace selfdoc::tool
