#include "terminal/show_document.h"

#include <errno.h>
#include <unistd.h>

#include "document/plain_text.h"
#include "posix/descriptor_sink.h"
#include "posix/error_text.h"
#include "posix/posix_files.h"
#include "terminal/terminal_console.h"
#include "viewer/viewer.h"

namespace selfdoc {
namespace {

// The viewer's screen: the header on row 0, the text window below it, the
// status line on the last row. A terminal of 24 rows leaves out the
// header.
constexpr TerminalLayout VIEWER_LAYOUT{1, 1, SCREEN_ROWS - 1};

// As pagers do where there is no terminal: no viewer, the text itself.
int writePlainText(const DocumentImage& image, const char* program) {
    DescriptorSink out(STDOUT_FILENO);
    appendPlainText(image, out);
    if (out.flush()) return 0;
    writeErrorLine(program, ": cannot write to standard output: ", errorText(errno));
    return 1;
}

}  // namespace

int showDocument(const DocumentImage& image, const HeaderText& header, const char* program,
                 const FileIdentity* source) {
    if (!isatty(STDOUT_FILENO)) return writePlainText(image, program);
    // One terminal, one viewer: the console's signal handlers are the
    // process's own.
    static bool active = false;
    if (active) {
        writeErrorLine(program, ": the terminal is in use by another viewer");
        return 1;
    }
    PosixFiles files;
    if (source != nullptr) files.protectFile(*source);
    TerminalConsole console(files, VIEWER_LAYOUT);
    if (!console.open()) {
        writeErrorLine(program, ": ", console.error());
        return 1;
    }
    active = true;
    Viewer viewer(console, image, header);
    runViewer(viewer);
    console.terminate();
    active = false;
    return 0;
}

}  // namespace selfdoc
