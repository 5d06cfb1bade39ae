// The selfdoc commands, each run with the arguments after its name.
#pragma once

#include "tool/command_line.h"

namespace selfdoc::tool {

int runReplay(Arguments& arguments);

int runView(Arguments& arguments);

int runBuild(Arguments& arguments);

int runCheck(Arguments& arguments);

int runConvert(Arguments& arguments);

int runVerify(Arguments& arguments);

}  // namespace selfdoc::tool
