// The objects of the DOS program's one viewer: its console, the document
// image in its own segment, the header line before it and the viewer's
// state. They are the program's fixed storage, static members here, so
// that the core reaches each of them at its own address rather than
// through the viewer it was handed, and calls the console's services
// without a virtual call.
#pragma once

#include "document/header_text.h"
#include "dos/dos_console.h"
#include "dos/segment_image.h"
#include "program/viewer_state.h"

// The header line, placed by the startup and the linker script right
// before the document image; selfdoc build fills it in.
extern "C" const selfdoc::HeaderText dosHeaderText;

namespace selfdoc {

using ProgramConsole = DosConsole;
using ProgramImage = SegmentImage;
using ViewState = ViewStateOf<ProgramImage>;
using ViewerState = ViewerStateOf<ProgramImage>;

// Draws a character a document line shows at the cursor.
inline void writeShown(DosConsole&, ShownByte shown, uint8_t attribute) {
    DosConsole::writeCell(shown.byte, attribute, 1);
}

struct ViewerObjects {
    inline static DosConsole console;
    static constexpr SegmentImage image{};
    static constexpr const HeaderText& header = dosHeaderText;
    // Zeroed storage: it lies over the space lines (dos.ld).
    inline static constinit ViewerState state;
};

}  // namespace selfdoc
