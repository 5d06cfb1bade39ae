// The builder of the targets with a prebuilt stub: a copy of the stub with
// its document slot filled.
#pragma once

#include "tool/targets.h"

namespace selfdoc::tool {

// Copies the job's target's stub, refusing one whose header does not fit
// the target, and fills its slot with the document; answers the exit
// status.
int buildFromStub(const BuildJob& job);

}  // namespace selfdoc::tool
