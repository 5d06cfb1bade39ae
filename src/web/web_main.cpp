// The web program's entry and all its fixed storage: the console, the slot
// the page copies the header line into, and the viewer; the document image
// goes to room past the fixed storage that the memory grows by for it
// (webImageRoom). The page calls webLoad once, then webRun, which runs the viewer
// until it waits for a key: the page then unwinds the program (Binaryen's
// Asyncify) and calls webRun again, rewound, when a key comes, so that
// each key costs the same however many came before it.
#include "document/document_image.h"
#include "document/image_limits.h"
#include "document/image_validator.h"
#include "draw/drawing.h"
#include "viewer/viewer.h"
#include "web/unwind_stack.h"
#include "web/web_console.h"
#include "web/web_imports.h"

#define SELFDOC_WEB_EXPORT(name) extern "C" __attribute__((export_name(#name)))

// Runs the constructors of fixed storage that could not be folded into data.
extern "C" void __wasm_call_ctors();
// Where the linker's fixed storage and stack end: the image's room starts here.
extern "C" unsigned char __heap_base;

namespace {

// What the page copies in before webLoad: the header line, and the image
// into the room webImageRoom gives.
struct WebSlot {
    selfdoc::HeaderText header;
};

// The largest image of a web page: its header, 16 MiB of text, a line table
// of a line for every two bytes of text (each ends in CR LF) and the
// closing mark.
constexpr uint32_t WEB_MAX_IMAGE_SIZE = selfdoc::IMAGE_HEADER_SIZE + selfdoc::WEB_MAX_TEXT_LENGTH +
                                        4 * (selfdoc::WEB_MAX_TEXT_LENGTH / 2 + 1) +
                                        selfdoc::IMAGE_CLOSING_MARK_SIZE;
constexpr uint32_t WASM_PAGE_SIZE = 65536;

WebSlot slot;
selfdoc::UnwindStack unwindStack;
selfdoc::WebFiles files;
selfdoc::WebConsole console(files);
// The image's room, and its size, once webImageRoom has made it.
uint8_t* imageRoom = nullptr;
uint32_t imageRoomSize = 0;
constinit selfdoc::DocumentImage image(nullptr);
constinit selfdoc::Viewer viewer(console, image, slot.header);
bool loaded = false;

}  // namespace

SELFDOC_WEB_EXPORT(webSlot) WebSlot* webSlot() { return &slot; }

// Room for an image of `length` bytes past the fixed storage, the memory
// grown to hold it: its address, or nullptr when no web page's image is so
// large or the browser gives no more memory. Called once, before webLoad.
SELFDOC_WEB_EXPORT(webImageRoom) uint8_t* webImageRoom(uint32_t length) {
    if (imageRoom != nullptr || length > WEB_MAX_IMAGE_SIZE) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(&__heap_base);
    const uintptr_t end = start + length;
    const uintptr_t have = __builtin_wasm_memory_size(0) * WASM_PAGE_SIZE;
    if (end > have &&
        __builtin_wasm_memory_grow(0, (end - have + WASM_PAGE_SIZE - 1) / WASM_PAGE_SIZE) ==
            static_cast<uintptr_t>(-1))
        return nullptr;
    imageRoom = reinterpret_cast<uint8_t*>(start);
    imageRoomSize = length;
    return imageRoom;
}

// Checks the image of `length` bytes in its room; answers nullptr when the
// viewer can show it, else the problem, NUL-terminated.
SELFDOC_WEB_EXPORT(webLoad) const char* webLoad(uint32_t length) {
    if (!loaded) __wasm_call_ctors();
    loaded = true;
    if (imageRoom == nullptr || length > imageRoomSize)
        return "the document image is larger than its room";
    image = selfdoc::DocumentImage(imageRoom);
    return selfdoc::checkImageFrame(imageRoom, length).problem;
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
SELFDOC_WEB_EXPORT(webUnwindStack) selfdoc::UnwindStack* webUnwindStack() {
    return unwindStack.emptied();
}
