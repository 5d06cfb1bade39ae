// The builder of the targets with a prebuilt stub: a copy of the stub with
// its document slot filled.
#pragma once

#include <stdint.h>

#include <optional>
#include <string>

#include "tool/targets.h"

namespace selfdoc::tool {

// Copies the job's target's stub, refusing one whose header does not fit
// the target, and fills its slot with the document; answers the exit
// status.
int buildFromStub(const BuildJob& job);
// The size of the program an empty document makes of the stub at
// `stubPath`: what --list-targets shows, since a program ends after its
// document. Nothing when the stub cannot be read or filled.
std::optional<uint64_t> emptyProgramSize(const std::string& stubPath);

}  // namespace selfdoc::tool
