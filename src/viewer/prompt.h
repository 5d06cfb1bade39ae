// Shared by the prompts written over the status line.
#pragma once

#include "viewer/viewer.h"

namespace selfdoc {

// Writes CR, then `text` followed by spaces up to 79 characters, with
// teletype output from the cursor (on row 24, where the status line left it).
void writeStatusPrompt(Console& console, const char* text);

}  // namespace selfdoc
