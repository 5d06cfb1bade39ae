// The selfdoc commands, each run with the arguments after its name.
#pragma once

#include "tool/command_line.h"

namespace selfdoc::tool {

extern const char REPLAY_HELP[];
int runReplay(Arguments& arguments);

}  // namespace selfdoc::tool
