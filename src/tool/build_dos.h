// selfdoc build --dos: the document as a DOS executable.
#pragma once

#include <stdint.h>

#include <string>

#include "tool/command_line.h"

namespace selfdoc::tool {

// Writes `output` as a DOS executable showing `document`, which was read
// from `documentPath` (messages name it); answers the exit status.
int buildDosExecutable(const std::string& documentPath, const std::string& output,
                       const ReadDocument& document);

// Whether this selfdoc carries the DOS viewer (a GCC build does), the size
// of the viewer's program in bytes, and why it does not carry it, with how
// to get it (empty when it does).
bool dosTargetAvailable();
uint32_t dosViewerSize();
const char* dosUnavailableReason();

}  // namespace selfdoc::tool
