// The targets `selfdoc build --target NAME` makes programs for. Each is a
// row of the table in targets.cpp: its name, the kind of program and what
// the program's viewer must be. A new target of a known kind is one more
// row; a new kind adds its value here, whether it is installed to
// installedTarget and its builder to runBuild.
#pragma once

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

namespace selfdoc::tool {

enum class TargetKind : uint8_t {
    elfStub,     // a Linux program: a prebuilt stub (stub-NAME) with its slot filled
    peStub,      // a Windows console program: the same in a PE file (stub-NAME.exe)
    dosBuiltIn,  // a DOS executable made from the real-mode viewer selfdoc carries
    webPage,     // one HTML page made from the web program selfdoc carries
};

struct Target {
    const char* name;
    TargetKind kind;
    // The machine field the stub's header must hold: ELF e_machine, or the
    // PE file header's Machine. 0 for a target without a stub.
    uint16_t machine;
    const char* summary;
};

// Every target selfdoc knows, installed or not.
const std::vector<Target>& knownTargets();
const Target* findTarget(const std::string& name);
// The target of the machine selfdoc runs on: the default of `build`.
const Target& nativeTarget();

// The file name of a target's stub ("stub-linux-x86_64"); empty for a
// target without one.
std::string stubFileName(const Target& target);
// Where the stub is looked for, in order: beside selfdoc (a build tree),
// then in lib/selfdoc beside its bin/ folder (an installed prefix).
std::vector<std::string> stubCandidates(const Target& target);

struct InstalledTarget {
    const Target* target;
    std::string stubPath;  // empty for a viewer selfdoc carries
    uint64_t size;         // of the stub, or of the viewer selfdoc carries
};

// The target when selfdoc can make programs for it: its stub found, or
// its viewer carried.
std::optional<InstalledTarget> installedTarget(const Target& target);
// Every installed target, in the table's order.
std::vector<InstalledTarget> installedTargets();
// The installed targets' names, comma-separated, or "none".
std::string installedTargetNames();
// One line a target: its name, its viewer's size, and what it is.
std::string targetListing();

// What is wrong with `stub` as the stub of `target`: not an executable of
// the target's format, or one for another machine; empty when it fits.
std::string stubMismatch(const Target& target, const std::vector<uint8_t>& stub);

}  // namespace selfdoc::tool
