// The web program's entry and all its fixed storage: the console, the slot
// the page copies the header line and the document image into, and the
// viewer. The page calls webLoad once, then webRun, which runs the viewer
// until it waits for a key: the page then unwinds the program (Binaryen's
// Asyncify) and calls webRun again, rewound, when a key comes, so that
// each key costs the same however many came before it.
#include "document/document_image.h"
#include "document/document_slot.h"
#include "document/image_validator.h"
#include "draw/drawing.h"
#include "viewer/viewer.h"
#include "web/web_console.h"
#include "web/web_imports.h"

#define SELFDOC_WEB_EXPORT(name) extern "C" __attribute__((export_name(#name)))

// Runs the constructors of fixed storage that could not be folded into data.
extern "C" void __wasm_call_ctors();

namespace {

// What the page copies in before webLoad.
struct WebSlot {
    selfdoc::HeaderText header;
    uint8_t image[selfdoc::SLOT_CAPACITY];
};

// Where the unwound call stack is kept while the page waits for a key, in
// the layout Asyncify reads: the next free byte, the end, then the room.
constexpr uint32_t UNWIND_ROOM = 4096;
struct UnwindStack {
    uint8_t* next;
    uint8_t* end;
    uint8_t room[UNWIND_ROOM];
};

WebSlot slot;
UnwindStack unwindStack;
selfdoc::WebFiles files;
selfdoc::WebConsole console(files);
constexpr selfdoc::DocumentImage image(slot.image);
constinit selfdoc::Viewer viewer(console, image, slot.header);
bool loaded = false;

}  // namespace

SELFDOC_WEB_EXPORT(webSlot) WebSlot* webSlot() { return &slot; }
SELFDOC_WEB_EXPORT(webSlotCapacity) uint32_t webSlotCapacity() { return selfdoc::SLOT_CAPACITY; }

// Checks the image of `length` bytes in the slot; answers nullptr when the
// viewer can show it, else the problem, NUL-terminated.
SELFDOC_WEB_EXPORT(webLoad) const char* webLoad(uint32_t length) {
    if (!loaded) __wasm_call_ctors();
    loaded = true;
    if (length > selfdoc::SLOT_CAPACITY) return "the document image is larger than its slot";
    return selfdoc::checkImageFrame(slot.image, length).problem;
}

SELFDOC_WEB_EXPORT(webRun) void webRun() {
    selfdoc::runViewer(viewer);
    console.terminate();
}

// The 25 x 80 cells, row by row, in the layout WebConsole gives them.
SELFDOC_WEB_EXPORT(webCells) const selfdoc::Cell* webCells() { return console.cells(); }
// The cursor as row * 256 + column.
SELFDOC_WEB_EXPORT(webCursor) uint32_t webCursor() { return console.packedCursor(); }

// The unwind stack, emptied, for asyncify_start_unwind.
SELFDOC_WEB_EXPORT(webUnwindStack) UnwindStack* webUnwindStack() {
    unwindStack.next = unwindStack.room;
    unwindStack.end = unwindStack.room + UNWIND_ROOM;
    return &unwindStack;
}
