// selfdoc build --target web: the document as one self-contained web page.
#pragma once

#include <string>

#include "tool/command_line.h"

namespace selfdoc::tool {

// The target name that selects the web page.
constexpr char WEB_TARGET[] = "web";

// Writes OUTPUT as an HTML page showing the loaded document; answers the
// exit status.
int buildWebPage(const std::string& output, const LoadedDocument& loaded);

}  // namespace selfdoc::tool
