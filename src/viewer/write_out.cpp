// T: write the stored document text, byte for byte, to a file or printer.
#include "viewer/commands.h"

namespace selfdoc {
namespace {

constexpr char WRITE_OUT_PROMPT[] =
    "  If you want to write to a file enter the file name.\r\n"
    "  If you want to print the file enter LPT1 or LPT2\r\n\n"
    "  ENTER: $";

// Keeps the failure's reason for the notice shown after the redraw.
LoopPoint reportFailure(Viewer& viewer) {
    noteWriteFailure(viewer, viewer.console.lastFileError());
    return LoopPoint::redrawAll;
}

}  // namespace

LoopPoint cmdWriteOut(Viewer& viewer) {
    ProgramConsole& console = viewer.console;
    uint8_t answer;
    do {
        drawFrame(viewer);
        console.setCursor(2, 0);
        console.printString(WRITE_OUT_PROMPT);
        answer =
            editField(console, viewer.state.editor, viewer.state.fileNameField, FILE_NAME_CAPACITY);
        if (ProgramConsole::SIZE_CHANGES && answer == FIELD_RESIZED) {
            clampTop(viewer);
            applyOpeningColour(viewer.image, viewer.state.view.attribute);
        }
    } while (ProgramConsole::SIZE_CHANGES && answer == FIELD_RESIZED);
    if (answer == INPUT_ENDED) return LoopPoint::inputEnded;
    if (answer == KEY_ESC) return LoopPoint::redrawAll;

    const char* name = reinterpret_cast<const char*>(viewer.state.fileNameField.slots);
    FileHandle handle = console.createFile(name);
    if (handle == NO_FILE) {
        // When the open fails too, the create's reason is the one to show:
        // the open's ("No such file or directory" for a name on a
        // read-only disk) would only confuse.
        reportFailure(viewer);
        handle = console.openFile(name);
        if (handle == NO_FILE) return LoopPoint::redrawAll;
        viewer.state.noticePending = false;
    }
    const ProgramImage& image = viewer.image;
    const bool written = console.writeFile(handle, image.text(), image.textLength());
    const bool closed = console.closeFile(handle);
    if (!written || !closed) return reportFailure(viewer);
    return LoopPoint::redrawAll;
}

}  // namespace selfdoc
