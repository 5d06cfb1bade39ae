// The selfdoc commands, each run with the arguments after its name.
#pragma once

#include "tool/command_line.h"

namespace selfdoc::tool {

extern const char REPLAY_HELP[];
int runReplay(Arguments& arguments);

extern const char VIEW_HELP[];
int runView(Arguments& arguments);

extern const char BUILD_HELP[];
int runBuild(Arguments& arguments);

extern const char CHECK_HELP[];
int runCheck(Arguments& arguments);

}  // namespace selfdoc::tool
