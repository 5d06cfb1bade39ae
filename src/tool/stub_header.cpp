/*
 * Judges whether the bytes of a prebuilt program suit a target, answering an empty string when
 * they do and otherwise a phrase saying what is wrong. The ELF and PE checks share one signature,
 * so a StubHeader can hold either as its mismatch pointer. Both test length and format marks
 * first, then the machine; the ELF check goes on to the OS ABI. The first failure decides the
 * answer.
 */
#include "tool/stub_header.h"

#include <algorithm>

#include "document/little_endian.h"
#include "text/number_text.h"

namespace selfdoc::tool {
namespace {

constexpr size_t ELF_DATA = 5;    // EI_DATA: 1 little-endian, 2 big-endian
constexpr size_t ELF_OS_ABI = 7;  // EI_OSABI
constexpr size_t ELF_MACHINE = 18;

std::string elfMachineName(uint16_t machine) {
    switch (machine) {
        case EM_386:
            return "32-bit x86";
        case EM_ARM:
            return "32-bit ARM";
        case EM_X86_64:
            return "x86-64";
        case EM_AARCH64:
            return "64-bit ARM";
        default:
            return "ELF machine " + std::to_string(machine);
    }
}

std::string peMachineName(uint16_t machine) {
    return machine == PE_MACHINE_AMD64 ? "x86-64" : "machine " + hexWord(machine);
}

// The systems an ELF program's OS ABI names.
std::string elfSystemName(uint8_t osAbi) {
    switch (osAbi) {
        case 1:
            return "HP-UX";
        case 2:
            return "NetBSD";
        case 6:
            return "Solaris";
        case 9:
            return "FreeBSD";
        case 12:
            return "OpenBSD";
        default:
            return "the system of ELF OS ABI " + std::to_string(osAbi);
    }
}

bool fits(const std::vector<uint8_t>& stub, size_t offset, size_t length) {
    return offset + length <= stub.size();
}

std::string forAnother(const std::string& what, const char* targetName) {
    return "it is a program for " + what + ", not for " + targetName;
}

}  // namespace

std::string elfMismatch(const StubHeader& header, const std::vector<uint8_t>& stub,
                        const char* targetName) {
    static constexpr uint8_t ELF_MAGIC[4] = {0x7F, 'E', 'L', 'F'};
    // The 20 bytes reach to the end of the machine field, so this one length test covers each ELF
    // read below. It has to come before std::equal, which reads four bytes whatever the size.
    if (!fits(stub, 0, ELF_MACHINE + 2) || !std::equal(ELF_MAGIC, ELF_MAGIC + 4, stub.begin()))
        return "it is no ELF program";
    // Tested before the machine, which is read as little-endian: a big-endian file's 62 would come
    // out as 0x3E00.
    if (stub[ELF_DATA] != 1) return "it is no little-endian ELF program";
    const uint16_t machine = readLittleEndian16(stub.data() + ELF_MACHINE);
    if (machine != header.machine) return forAnother(elfMachineName(machine), targetName);
    const uint8_t osAbi = stub[ELF_OS_ABI];
    // With the Linux list {0, 3}, a stub marked 9 is reported as a program for FreeBSD. An empty
    // list would refuse every stub.
    if (std::find(header.osAbis.begin(), header.osAbis.end(), osAbi) == header.osAbis.end())
        return forAnother(elfSystemName(osAbi), targetName);
    return "";
}

std::string peMismatch(const StubHeader& header, const std::vector<uint8_t>& stub,
                       const char* targetName) {
    if (!fits(stub, 0, 0x40) || stub[0] != 'M' || stub[1] != 'Z') return "it is no Windows program";
    const uint32_t at = readLittleEndian32(stub.data() + 0x3C);
    // Six bytes: the four of the signature and the two of the machine that follows it.
    if (!fits(stub, at, 6) || stub[at] != 'P' || stub[at + 1] != 'E' || stub[at + 2] != 0 ||
        stub[at + 3] != 0)
        return "it is no Windows program";
    const uint16_t machine = readLittleEndian16(stub.data() + at + 4);
    if (machine != header.machine) return forAnother(peMachineName(machine), targetName);
    return "";
}

}  // namespace selfdoc::tool
