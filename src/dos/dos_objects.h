// The objects of the DOS program's one viewer: its console, the document
// image in its own segment and the header line before it. They are fixed
// storage, so the core reaches them directly rather than through references
// kept in the viewer, and calls the console's services without a virtual
// call.
#pragma once

#include "console/dos_console.h"
#include "document/header_text.h"
#include "dos/segment_image.h"

// The header line, placed by the startup and the linker script right
// before the document image; selfdoc build fills it in.
extern "C" const selfdoc::HeaderText dosHeaderText;

namespace selfdoc {

using ProgramConsole = DosConsole;
using ProgramImage = SegmentImage;

struct ViewerObjects {
    inline static DosConsole console;
    static constexpr SegmentImage image{};
    static constexpr const HeaderText& header = dosHeaderText;
};

}  // namespace selfdoc
