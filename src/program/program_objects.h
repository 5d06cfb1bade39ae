// How the viewer core reaches the objects of the program it runs in: the
// console it draws through, the document image it shows, the header line
// and the viewer's state. The build makes that choice here and nowhere
// else:
//
// - The DOS program has one of each. They are its fixed storage, reached
//   directly at their addresses, and its console's services are plain
//   calls; its build names the header that declares them in
//   SELFDOC_PROGRAM_OBJECTS (dos/dos_objects.h).
// - Every other program hands the console, image and header to each
//   Viewer it makes, which holds its own state, and calls the console
//   through its virtual functions, so that one process can run as many
//   viewers on as many consoles as it likes (program/hosted_objects.h).
//
// Either header defines ProgramConsole (the console type the core calls),
// ProgramImage (the document image type it reads, which names the types of
// its text positions and lines: ProgramImage::Position, ProgramImage::Line,
// here TextPosition and LineIndex), ViewState and ViewerState (the
// viewer's state in those types) and ViewerObjects, the
// base of Viewer that names the objects `console`, `image`, `header` and
// `state` (program/viewer_state.h). The core always reaches them through
// the Viewer it is handed, which on DOS is only a name for them.
#pragma once

#if defined(SELFDOC_PROGRAM_OBJECTS)
// A program with single objects names their header in its build.
#include SELFDOC_PROGRAM_OBJECTS
#else
#include "program/hosted_objects.h"
#endif

namespace selfdoc {

// A text position, and a line's index (or a count of lines, or of a line's
// bytes), in the image the program reads: 16 bits in the DOS program, 32 on
// every hosted target.
using TextPosition = ProgramImage::Position;
using LineIndex = ProgramImage::Line;

// One run of the viewer: the console, image, header and state of
// ViewerObjects. Every core routine takes it.
struct Viewer : ViewerObjects {
    using ViewerObjects::ViewerObjects;
};

}  // namespace selfdoc
