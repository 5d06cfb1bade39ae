// How a prebuilt viewer stub is recognised: the executable format of its
// header, the machine it names and, for ELF, the system it is built for.
#pragma once

#include <stdint.h>

#include <span>
#include <string>
#include <vector>

namespace selfdoc::tool {

struct StubHeader;

// What is wrong with `stub` as a program of `header`'s kind for the target
// `targetName`: another format, machine or system; empty when it fits.
using StubMismatch = std::string (*)(const StubHeader& header, const std::vector<uint8_t>& stub,
                                     const char* targetName);

struct StubHeader {
    StubMismatch mismatch;
    // ELF e_machine, or the PE file header's Machine.
    uint16_t machine;
    // ELF: the EI_OSABI values a program of the target's system carries;
    // empty for PE.
    std::span<const uint8_t> osAbis;
};

// ELF e_machine values and the PE Machine of x86-64.
constexpr uint16_t EM_386 = 3;
constexpr uint16_t EM_ARM = 40;
constexpr uint16_t EM_X86_64 = 62;
constexpr uint16_t EM_AARCH64 = 183;
constexpr uint16_t PE_MACHINE_AMD64 = 0x8664;

// The OS ABIs of Linux programs: a linker writes the generic System V 0,
// or GNU/Linux's 3 once the program uses GNU extensions (a static glibc's
// indirect functions).
constexpr uint8_t LINUX_OS_ABIS[] = {0, 3};

std::string elfMismatch(const StubHeader& header, const std::vector<uint8_t>& stub,
                        const char* targetName);
std::string peMismatch(const StubHeader& header, const std::vector<uint8_t>& stub,
                       const char* targetName);

// The header of a static Linux program for `machine`, and of a Windows
// program for it.
constexpr StubHeader linuxElf(uint16_t machine) {
    return StubHeader{elfMismatch, machine, LINUX_OS_ABIS};
}
constexpr StubHeader windowsPe(uint16_t machine) { return StubHeader{peMismatch, machine, {}}; }

}  // namespace selfdoc::tool
