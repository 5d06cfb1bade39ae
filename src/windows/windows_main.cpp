// The prebuilt Windows viewer stub: a console program that shows the
// document image `selfdoc build` put into its slot. It takes no arguments,
// reads no files and keeps no settings. When standard output is a pipe or a
// file it writes the document there as plain text, as the terminal stub
// does. Built without the C or C++ runtime: its entry is selfdocStart, and
// it calls nothing but KERNEL32 and msvcrt.dll's block copies.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "document/plain_text.h"
#include "document/stub_document.h"
#include "viewer/viewer.h"
#include "windows/handle_sink.h"
#include "windows/windows_console.h"
#include "windows/windows_files.h"

namespace {

// Writes the NUL-terminated texts, one after another, to standard error.
template <int COUNT>
void report(const char* const (&texts)[COUNT]) {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    for (const char* text : texts) {
        DWORD length = 0;
        while (text[length] != 0) ++length;
        DWORD written = 0;
        if (length > 0) WriteFile(error, text, length, &written, nullptr);
    }
}

int showDocument(const selfdoc::DocumentImage& image, const selfdoc::HeaderText& header) {
    if (!selfdoc::standardOutputIsConsole()) {
        selfdoc::HandleSink standardOutput(GetStdHandle(STD_OUTPUT_HANDLE));
        selfdoc::appendPlainText(image, standardOutput);
        if (standardOutput.flush()) return 0;
        char words[selfdoc::WindowsFiles::MAX_ERROR_LENGTH + 1];
        selfdoc::windowsErrorWords(standardOutput.error(), words,
                                   selfdoc::WindowsFiles::MAX_ERROR_LENGTH);
        report({"selfdoc: cannot write to standard output: ", words, "\n"});
        return 1;
    }
    // On the stack, which the link reserves room for (stub.cmake).
    selfdoc::WindowsFiles files;
    selfdoc::WindowsConsole console(files);
    char problem[160];
    if (!console.open(problem, sizeof problem - 1)) {
        report({"selfdoc: ", problem, "\n"});
        return 1;
    }
    selfdoc::Viewer viewer(console, image, header);
    selfdoc::runViewer(viewer);
    console.terminate();
    return 0;
}

int run() {
    selfdoc::StubDocument document;
    if (!selfdoc::readStubDocument(document)) {
        report({"selfdoc: ", document.problem[0], document.problem[1], document.problem[2], "\n"});
        return 1;
    }
    return showDocument(selfdoc::DocumentImage(document.image), document.header);
}

}  // namespace

// The program's entry, named to the linker: there is no C runtime to call
// a main function.
extern "C" void selfdocStart() { ExitProcess(static_cast<UINT>(run())); }
