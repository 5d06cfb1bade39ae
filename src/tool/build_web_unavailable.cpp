// selfdoc build --target web in a selfdoc built without the web program
// (no clang, wasm-ld or wasm-opt where it was built).
#include "tool/build_web.h"

namespace selfdoc::tool {

int buildWebPage(const BuildJob&) {
    reportError(webUnavailableReason());
    return EXIT_USAGE;
}

void checkWebPage(std::string_view page, std::string& problem, uint32_t& lines,
                  std::string& unchecked) {
    constexpr std::string_view END = "</html>\n";
    if (page.size() < END.size() || page.substr(page.size() - END.size()) != END)
        problem = "it ends before its closing </html>: it was cut short";
    lines = 0;
    unchecked = "its parts: this selfdoc was built without the web program";
}

bool webTargetAvailable() { return false; }

const char* webUnavailableReason() {
    return "the target web is not available: this selfdoc was built without the web program (it "
           "needs clang++, wasm-ld and wasm-opt at build time); rebuild selfdoc with them "
           "installed";
}

uint32_t webViewerSize() { return 0; }

}  // namespace selfdoc::tool
