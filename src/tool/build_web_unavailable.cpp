// selfdoc build --target web in a selfdoc built without the web program
// (no clang, wasm-ld or wasm-opt where it was built).
#include "tool/build_web.h"

namespace selfdoc::tool {

int buildWebPage(const std::string&, const LoadedDocument&) {
    reportError("this selfdoc was built without the web target (it needs clang++, wasm-ld and "
                "wasm-opt at build time); rebuild selfdoc with them installed");
    return EXIT_DOCUMENT;
}

bool webTargetAvailable() { return false; }

uint32_t webViewerSize() { return 0; }

}  // namespace selfdoc::tool
