// T: write the stored document text, byte for byte, to a file or printer.
#include "viewer/commands.h"

namespace selfdoc {
namespace {

constexpr char WRITE_OUT_PROMPT[] =
    "  If you want to write to a file enter the file name.\r\n"
    "  If you want to print the file enter LPT1 or LPT2\r\n\n"
    "  ENTER: $";
constexpr char FAILURE_PREFIX[] = "Write failed: ";

// Keeps the failure's reason for the notice shown after the redraw.
LoopPoint reportFailure(Viewer& viewer) {
    const char* reason = viewer.console.lastFileError();
    uint8_t length = 0;
    for (const char* p = FAILURE_PREFIX; *p != 0 && length < NOTICE_LENGTH; ++p)
        viewer.notice[length++] = *p;
    for (const char* p = reason; *p != 0 && length < NOTICE_LENGTH; ++p)
        viewer.notice[length++] = *p;
    viewer.notice[length] = 0;
    return LoopPoint::redrawAll;
}

}  // namespace

LoopPoint cmdWriteOut(Viewer& viewer) {
    Console& console = viewer.console;
    viewer.screen.drawFrame();
    console.setCursor(2, 0);
    console.printString(WRITE_OUT_PROMPT);
    const uint8_t answer = editField(console, viewer.editor, viewer.fileNameField);
    if (answer == INPUT_ENDED) return LoopPoint::inputEnded;
    if (answer == KEY_ESC) return LoopPoint::redrawAll;

    const char* name = reinterpret_cast<const char*>(viewer.fileNameField.slots);
    FileHandle handle = console.createFile(name);
    if (handle == NO_FILE) {
        // When the open fails too, the create's reason is the one to show:
        // the open's ("No such file or directory" for a name on a
        // read-only disk) would only confuse.
        reportFailure(viewer);
        handle = console.openFile(name);
        if (handle == NO_FILE) return LoopPoint::redrawAll;
        viewer.notice[0] = 0;
    }
    const DocumentImage& image = viewer.image;
    const bool written = console.writeFile(handle, image.text(), image.textLength());
    const bool closed = console.closeFile(handle);
    if (!written || !closed) return reportFailure(viewer);
    return LoopPoint::redrawAll;
}

}  // namespace selfdoc
