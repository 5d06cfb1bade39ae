// selfdoc build --dos: the document as a DOS executable.
#pragma once

#include <string>

#include "tool/command_line.h"

namespace selfdoc::tool {

// Writes OUTPUT as a DOS executable showing DOCUMENT; answers the exit status.
int buildDosExecutable(const std::string& document, const std::string& output,
                       const DocumentOptions& options, const LoadedDocument& loaded);

}  // namespace selfdoc::tool
