// For a selfdoc compiled without the real-mode toolchain (GCC's -m16).
#include "tool/build_dos.h"

namespace selfdoc::tool {

int buildDosExecutable(const std::string&, const std::string&, const ReadDocument&) {
    reportError("this selfdoc was built without the DOS target; build it with GCC to get --dos");
    return EXIT_DOCUMENT;
}

bool dosTargetAvailable() { return false; }

uint32_t dosViewerSize() { return 0; }

}  // namespace selfdoc::tool
