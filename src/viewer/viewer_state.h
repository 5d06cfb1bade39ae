// The state of one run of the viewer: the view, the prompts' fields and
// what the last search and write-out left. All of it starts as zeros, so
// that the DOS program can keep it in storage its startup clears.
#pragma once

#include <stdint.h>

#include "field/field_slots.h"
#include "screen/view_state.h"

namespace selfdoc {

struct ViewerState {
    ViewState view{};
    FieldEditor editor{};
    InputField fileNameField{};
    InputField patternField{};
    InputField lineNumberField{};
    uint8_t patternLength = 0;
    // Why the last write-out failed, shown after "Write failed: " in place
    // of the status line at the next redraw (owned by the console); nullptr
    // when there is nothing to show.
    const char* writeFailure = nullptr;
};

}  // namespace selfdoc
