// selfdoc build --dos: the document as a DOS executable.
#pragma once

#include <string>

#include "tool/command_line.h"

namespace selfdoc::tool {

// Writes `output` as a DOS executable showing `document`, which was read
// from `documentPath` (messages name it); answers the exit status.
int buildDosExecutable(const std::string& documentPath, const std::string& output,
                       const ReadDocument& document);

}  // namespace selfdoc::tool
