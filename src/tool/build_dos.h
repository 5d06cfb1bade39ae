// selfdoc build --dos: the document as a DOS executable.
#pragma once

#include <stdint.h>

#include <string>

#include "tool/targets.h"

namespace selfdoc::tool {

// The builder of the DOS target: writes the job's output as a DOS
// executable showing its document.
int buildDosExecutable(const BuildJob& job);

// Whether this selfdoc carries the DOS viewer (a GCC build does), the size
// of the viewer's program in bytes, and why it does not carry it, with how
// to get it (empty when it does).
bool dosTargetAvailable();
uint32_t dosViewerSize();
const char* dosUnavailableReason();

}  // namespace selfdoc::tool
