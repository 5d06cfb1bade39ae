// selfdoc build --dos: the document as a DOS executable.
#pragma once

#include <stdint.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tool/targets.h"

namespace selfdoc::tool {

// The builder of the DOS target: writes the job's output as a DOS
// executable showing its document.
int buildDosExecutable(const BuildJob& job);
// Why the DOS program's segment cannot hold the document.
std::optional<std::string> dosDocumentRefusal(const ReadDocument& document);

// Whether this selfdoc carries the DOS viewer (a GCC build does), the size
// of the viewer's program in bytes, and why it does not carry it, with how
// to get it (empty when it does).
bool dosTargetAvailable();
uint32_t dosViewerSize();
const char* dosUnavailableReason();

// Checks a DOS program whose MZ header fits its file as this selfdoc lays
// one out: sets `problem` to what is wrong, or `lines` to its document's
// lines; `unchecked` says what it could not look at.
void checkDosProgram(const std::vector<uint8_t>& file, std::string& problem, uint32_t& lines,
                     std::string& unchecked);

}  // namespace selfdoc::tool
