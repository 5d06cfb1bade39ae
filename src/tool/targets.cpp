#include "tool/targets.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "document/little_endian.h"
#include "text/number_text.h"
#include "tool/build_dos.h"
#include "tool/build_web.h"

namespace selfdoc::tool {
namespace {

// ELF e_machine values and the PE Machine of x86-64.
constexpr uint16_t EM_386 = 3;
constexpr uint16_t EM_ARM = 40;
constexpr uint16_t EM_X86_64 = 62;
constexpr uint16_t EM_AARCH64 = 183;
constexpr uint16_t PE_MACHINE_AMD64 = 0x8664;

const std::vector<Target> TARGETS = {
    {"linux-x86_64", TargetKind::elfStub, EM_X86_64, "Linux on x86-64, a static program"},
    {"linux-aarch64", TargetKind::elfStub, EM_AARCH64, "Linux on 64-bit ARM, a static program"},
    {"linux-armhf", TargetKind::elfStub, EM_ARM,
     "Linux on 32-bit ARM (hard float), a static program"},
    {"linux-i686", TargetKind::elfStub, EM_386, "Linux on 32-bit x86, a static program"},
    {"windows-x86_64", TargetKind::peStub, PE_MACHINE_AMD64, "a Windows console program"},
    {"dos", TargetKind::dosBuiltIn, 0, "a DOS executable (NAME.EXE) for a 386 or later"},
    {WEB_TARGET, TargetKind::webPage, 0, "one web page (NAME.html) for any browser"},
};

#if defined(__x86_64__)
constexpr char NATIVE_TARGET[] = "linux-x86_64";
#elif defined(__aarch64__)
constexpr char NATIVE_TARGET[] = "linux-aarch64";
#elif defined(__arm__)
constexpr char NATIVE_TARGET[] = "linux-armhf";
#elif defined(__i386__)
constexpr char NATIVE_TARGET[] = "linux-i686";
#else
#error "selfdoc has no target for the machine it is compiled for"
#endif

std::string ownFolder() {
    std::string path(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) return ".";
    path.resize(static_cast<size_t>(n));
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string machineName(uint16_t machine, bool pe) {
    if (pe) return machine == PE_MACHINE_AMD64 ? "x86-64" : "machine " + hexWord(machine);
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

}  // namespace

const std::vector<Target>& knownTargets() { return TARGETS; }

const Target* findTarget(const std::string& name) {
    for (const Target& target : TARGETS)
        if (name == target.name) return &target;
    return nullptr;
}

const Target& nativeTarget() { return *findTarget(NATIVE_TARGET); }

std::string stubFileName(const Target& target) {
    switch (target.kind) {
        case TargetKind::elfStub:
            return std::string("stub-") + target.name;
        case TargetKind::peStub:
            return std::string("stub-") + target.name + ".exe";
        case TargetKind::dosBuiltIn:
        case TargetKind::webPage:
            return "";
    }
    return "";
}

std::vector<std::string> stubCandidates(const Target& target) {
    const std::string name = stubFileName(target);
    if (name.empty()) return {};
    const std::string folder = ownFolder();
    return {folder + "/" + name, folder + "/../lib/selfdoc/" + name};
}

std::optional<InstalledTarget> installedTarget(const Target& target) {
    if (target.kind == TargetKind::dosBuiltIn) {
        if (!dosTargetAvailable()) return std::nullopt;
        return InstalledTarget{&target, "", dosViewerSize()};
    }
    if (target.kind == TargetKind::webPage) {
        if (!webTargetAvailable()) return std::nullopt;
        return InstalledTarget{&target, "", webViewerSize()};
    }
    for (const std::string& candidate : stubCandidates(target)) {
        struct stat info {};
        if (stat(candidate.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        return InstalledTarget{&target, candidate, static_cast<uint64_t>(info.st_size)};
    }
    return std::nullopt;
}

std::vector<InstalledTarget> installedTargets() {
    std::vector<InstalledTarget> installed;
    for (const Target& target : TARGETS)
        if (std::optional<InstalledTarget> found = installedTarget(target))
            installed.push_back(*found);
    return installed;
}

std::string installedTargetNames() {
    std::string names;
    for (const InstalledTarget& installed : installedTargets()) {
        if (!names.empty()) names += ", ";
        names += installed.target->name;
    }
    return names.empty() ? "none" : names;
}

std::string targetListing() {
    std::string out;
    for (const InstalledTarget& installed : installedTargets()) {
        const Target& target = *installed.target;
        char line[160];
        // Built from a stub, every program has the stub's size; the DOS
        // program and the web page grow with their document.
        const bool grows =
            target.kind == TargetKind::dosBuiltIn || target.kind == TargetKind::webPage;
        snprintf(line, sizeof line, "%-15s %9s bytes  %s%s%s\n", target.name,
                 withSeparators(installed.size).c_str(), target.summary,
                 grows ? ", empty; a document adds to it" : "",
                 &target == &nativeTarget() ? " (the default)" : "");
        out += line;
    }
    return out;
}

std::string stubMismatch(const Target& target, const std::vector<uint8_t>& stub) {
    const auto at = [&stub](size_t offset, size_t length) {
        return offset + length <= stub.size();
    };
    if (target.kind == TargetKind::elfStub) {
        static constexpr uint8_t ELF_MAGIC[4] = {0x7F, 'E', 'L', 'F'};
        if (!at(0, 20) || !std::equal(ELF_MAGIC, ELF_MAGIC + 4, stub.begin()))
            return "it is no ELF program";
        const uint16_t machine = readLittleEndian16(stub.data() + 18);
        if (stub[5] != 1) return "it is no little-endian ELF program";
        if (machine != target.machine)
            return "it is a program for " + machineName(machine, false) + ", not for " +
                   target.name;
        return "";
    }
    if (target.kind == TargetKind::peStub) {
        if (!at(0, 0x40) || stub[0] != 'M' || stub[1] != 'Z') return "it is no Windows program";
        const uint32_t header = readLittleEndian32(stub.data() + 0x3C);
        if (!at(header, 6) || stub[header] != 'P' || stub[header + 1] != 'E' ||
            stub[header + 2] != 0 || stub[header + 3] != 0)
            return "it is no Windows program";
        const uint16_t machine = readLittleEndian16(stub.data() + header + 4);
        if (machine != target.machine)
            return "it is a program for " + machineName(machine, true) + ", not for " + target.name;
        return "";
    }
    return "";
}

}  // namespace selfdoc::tool
