// The state of one run of the viewer: the view, the prompts' fields and
// what the last search and write-out left. All of it starts as zeros, so
// that the DOS program can keep it in storage its startup clears.
#pragma once

#include <stdint.h>

#include "console/console.h"
#include "program/field_slots.h"
#include "program/view_state.h"

namespace selfdoc {

// Its view counts lines in the type of the program's image
// (program/program_objects.h names it ViewerState).
template <class Image>
struct ViewerStateOf {
    ViewStateOf<Image> view{};
    FieldEditor editor{};
    InputField fileNameField{};
    InputField patternField{};
    InputField lineNumberField{};
    uint8_t patternLength = 0;
    // The status line as drawStatus last made it, or, when noticePending,
    // the notice of a failed write-out to draw in its place at the next
    // redraw.
    uint8_t statusLine[SCREEN_COLUMNS]{};
    bool noticePending = false;
};

}  // namespace selfdoc
