// selfdoc build --target web: the document as one self-contained web page.
#pragma once

#include <stdint.h>

#include <string>

#include "tool/targets.h"

namespace selfdoc::tool {

// The target name that selects the web page.
constexpr char WEB_TARGET[] = "web";

// The builder of the web target: writes the job's output as an HTML page
// showing its document.
int buildWebPage(const BuildJob& job);

// Whether this selfdoc carries the web program (a build with clang's
// WebAssembly tools), and the size in bytes of what it puts into a page
// besides the document: the module, the page's template, script and style;
// and why it does not carry it, with how to get it (empty when it does).
bool webTargetAvailable();
uint32_t webViewerSize();
const char* webUnavailableReason();

}  // namespace selfdoc::tool
