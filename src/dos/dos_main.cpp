// The DOS program's entry and its viewer. The viewer's state starts as
// zeros and is kept over the space lines, which nothing reads once the
// program runs: the startup clears it (dos.ld, start.S). The console, the
// document image and the header line are the program's single objects
// (dos/dos_objects.h).
#include "viewer/viewer.h"

namespace {

constinit selfdoc::Viewer viewer;

}  // namespace

// Called by the startup; the program ends when it returns.
extern "C" void dosMain() { selfdoc::runViewer(viewer); }
