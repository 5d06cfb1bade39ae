// The prebuilt Windows viewer stub: a console program that shows the
// document image `selfdoc build` put into its slot. It takes no arguments,
// reads no files and keeps no settings. When standard output is a pipe or a
// file it writes the document there as plain text, as the terminal stub
// does. Built without the C or C++ runtime: its entry is selfdocStart, and
// it calls nothing but KERNEL32 and
// msvcrt.dll's block copies.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "console/windows_console.h"
#include "console/windows_files.h"
#include "console/windows_plain_text.h"
#include "document/image_validator.h"
#include "stub/document_slot.h"
#include "viewer/viewer.h"

namespace {

// The slot is read-only data with a non-zero initializer, so its bytes
// are in the file where the builder can find and fill them.
__attribute__((used)) const selfdoc::DocumentSlot documentSlot = {
    {'S', 'E', 'L', 'F', 'D', 'O', 'C', '-', 'S', 'L', 'O', 'T', '-', 'v', '1', '\n'},
    selfdoc::SLOT_CAPACITY,
    0,
    {},
    {},
};

uint32_t littleEndian(uint32_t stored) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&stored);
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// Writes the NUL-terminated texts, one after another, to standard error.
void report(const char* first, const char* second = "", const char* third = "") {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    const char* texts[] = {first, second, third};
    for (const char* text : texts) {
        DWORD length = 0;
        while (text[length] != 0) ++length;
        DWORD written = 0;
        if (length > 0) WriteFile(error, text, length, &written, nullptr);
    }
}

int showDocument(const selfdoc::DocumentImage& image, const selfdoc::HeaderText& header) {
    if (!selfdoc::standardOutputIsConsole()) {
        uint32_t error = 0;
        if (selfdoc::writePlainText(image, GetStdHandle(STD_OUTPUT_HANDLE), error)) return 0;
        char words[selfdoc::WindowsFiles::MAX_ERROR_LENGTH + 1];
        selfdoc::windowsErrorWords(error, words, selfdoc::WindowsFiles::MAX_ERROR_LENGTH);
        report("selfdoc: cannot write to standard output: ", words, "\n");
        return 1;
    }
    selfdoc::WindowsConsole console;
    char problem[160];
    if (!console.open(problem, sizeof problem - 1)) {
        report("selfdoc: ", problem, "\n");
        return 1;
    }
    selfdoc::Viewer viewer(console, image, header);
    selfdoc::runViewer(viewer);
    console.terminate();
    return 0;
}

int run() {
    // The compiler must not assume the slot still holds what it was
    // compiled with: the builder has changed it since.
    const selfdoc::DocumentSlot* slot = &documentSlot;
    asm("" : "+r"(slot));
    const uint32_t length = littleEndian(slot->imageLength);
    if (length == 0) {
        report("selfdoc: this viewer holds no document; make one with selfdoc build\n");
        return 1;
    }
    if (length > littleEndian(slot->capacity) || length > selfdoc::SLOT_CAPACITY) {
        report("selfdoc: this program's document slot is damaged; build it again\n");
        return 1;
    }
    const selfdoc::ImageCheck check = selfdoc::validateImage(slot->image, length);
    if (!check.ok()) {
        report("selfdoc: this program's document is damaged (", check.problem,
               "); build it again\n");
        return 1;
    }
    selfdoc::HeaderText header;
    for (int i = 0; i < selfdoc::SCREEN_COLUMNS; ++i) header.bytes[i] = slot->header[i];
    return showDocument(selfdoc::DocumentImage(slot->image), header);
}

}  // namespace

// The program's entry, named to the linker: there is no C runtime to call
// a main function.
extern "C" void selfdocStart() { ExitProcess(static_cast<UINT>(run())); }
