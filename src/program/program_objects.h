// How the viewer core reaches the objects of the program it runs in: the
// console it draws through, the document image it shows, the header line
// and the viewer's state. The build makes that choice here and nowhere
// else:
//
// - The DOS program (built with SELFDOC_DOS_PROGRAM) has one of each. They
//   are its fixed storage, reached directly at their addresses, and its
//   console's services are plain calls (dos/dos_objects.h).
// - Every other program hands the console, image and header to each
//   Viewer it makes, which holds its own state, and calls the console
//   through its virtual functions, so that one process can run as many
//   viewers on as many consoles as it likes (program/hosted_objects.h).
//
// Either header defines ProgramConsole (the console type the core calls),
// ProgramImage (the document image type it reads) and ViewerObjects, the
// base of Viewer that names the objects `console`, `image`, `header` and
// `state` (viewer/viewer_state.h). The core always reaches them through
// the Viewer it is handed, which on DOS is only a name for them.
#pragma once

#if defined(SELFDOC_DOS_PROGRAM)
#include "dos/dos_objects.h"
#else
#include "program/hosted_objects.h"
#endif
