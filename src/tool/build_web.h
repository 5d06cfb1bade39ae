// selfdoc build --target web: the document as one self-contained web page.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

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

// Checks a page selfdoc wrote: each part there and closed (the document's
// text, the data with the viewer's program, which must inflate to a
// WebAssembly module, and the header line; the script; the page's end).
// Sets `problem` to the first part missing or damaged, or `lines` to the
// document's lines; `unchecked` says what it could not look at.
void checkWebPage(std::string_view page, std::string& problem, uint32_t& lines,
                  std::string& unchecked);

}  // namespace selfdoc::tool
