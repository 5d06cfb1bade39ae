// The objects of a viewer in a hosted program (the tool, the terminal stub,
// the web program, the tests): any console behind the Console interface and
// any document image, given to each viewer when it is made, and the
// viewer's own state.
#pragma once

#include "console/console.h"
#include "document/document_image.h"
#include "document/header_text.h"
#include "program/viewer_state.h"

namespace selfdoc {

using ProgramConsole = Console;
using ProgramImage = DocumentImage;
using ViewState = ViewStateOf<ProgramImage>;
using ViewerState = ViewerStateOf<ProgramImage>;

// Draws what a document line shows next at the cursor: ASCII as its code
// page 437 glyph, any other cluster as it is written.
inline void writeShown(Console& console, const ShownCluster& shown, uint8_t attribute) {
    if (shown.ascii())
        console.writeCell(shown.bytes[0], attribute, 1);
    else
        console.writeCluster(shown.bytes, shown.length, shown.width, attribute);
}

struct ViewerObjects {
    // Constant, so that fixed storage holding a viewer is plain data.
    constexpr ViewerObjects(Console& consoleUsed, const DocumentImage& imageShown,
                            const HeaderText& headerShown)
        : console(consoleUsed), image(imageShown), header(headerShown) {}

    Console& console;
    const DocumentImage& image;
    const HeaderText& header;
    ViewerState state;
};

}  // namespace selfdoc
