// The DOS program's entry and its viewer, which is only a name for the
// program's single objects (dos/dos_objects.h): the console, the document
// image, the header line and the viewer's state, which starts as zeros over
// the space lines, where the startup clears it (dos.ld, start.S).
#include "viewer/viewer.h"

namespace {

constinit selfdoc::Viewer viewer;

}  // namespace

// Called by the startup; the program ends when it returns.
extern "C" void dosMain() { selfdoc::runViewer(viewer); }
