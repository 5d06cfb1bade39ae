// How the viewer core reaches the objects of the program it runs in: the
// console it draws through, the document image it shows and the header
// line. The build makes that choice here and nowhere else:
//
// - The DOS program (built with SELFDOC_DOS_PROGRAM) has one of each. They
//   are its fixed storage, reached directly, and its console's services are
//   plain calls (dos/dos_objects.h).
// - Every other program hands them to each Viewer it makes and calls the
//   console through its virtual functions, so that one process can run as
//   many viewers on as many consoles as it likes (program/hosted_objects.h).
//
// Either header defines ProgramConsole (the console type the core calls),
// ProgramImage (the document image type it reads) and ViewerObjects, the
// base of Viewer that names the three objects `console`, `image` and
// `header`.
#pragma once

#if defined(SELFDOC_DOS_PROGRAM)
#include "dos/dos_objects.h"
#else
#include "program/hosted_objects.h"
#endif
