// build --dos in a selfdoc built without the DOS program: clang, a compiler
// without -m16, or dos left out of SELFDOC_TARGETS.
#include "tool/build_dos.h"

namespace selfdoc::tool {

int buildDosExecutable(const BuildJob&) {
    reportError(dosUnavailableReason());
    return EXIT_USAGE;
}

void checkDosProgram(const std::vector<uint8_t>&, std::string&, uint32_t&, std::string& unchecked) {
    unchecked = "its viewer and document: this selfdoc was built without the DOS program";
}

std::optional<std::string> dosDocumentRefusal(const ReadDocument&) { return std::nullopt; }

bool dosTargetAvailable() { return false; }

const char* dosUnavailableReason() {
    return "--dos is not available: this selfdoc was built without the DOS program, which needs "
           "GCC for x86 (-m16); build selfdoc with g++ and dos in SELFDOC_TARGETS (as auto and all "
           "have it) to get it";
}

uint32_t dosViewerSize() { return 0; }

}  // namespace selfdoc::tool
