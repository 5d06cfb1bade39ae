// The DOS program's entry and all its fixed storage: the console, the
// document image view, the header line and the viewer's state. Everything
// lives in the program's image, so nothing depends on what memory held
// before DOS loaded it.
#include "console/dos_console.h"
#include "document/document_image.h"
#include "screen/screen.h"
#include "viewer/viewer.h"

// Placed by the startup and the linker script at the end of the program's
// image; the builder fills the header line and appends the document image
// (header words, text, line table) right after it.
extern "C" const selfdoc::HeaderText dosHeaderText;
extern "C" const uint8_t dosDocumentImage[];

namespace {

constinit selfdoc::DosConsole console;
constexpr selfdoc::DocumentImage image(dosDocumentImage);
constinit selfdoc::Viewer viewer(console, image, dosHeaderText);

}  // namespace

// Called by the startup; the program ends when it returns. The storage
// above is constant-initialised (dos.ld refuses start-up constructors).
extern "C" void dosMain() { selfdoc::runViewer(viewer); }
