// A test program for the web page's drawing of grapheme clusters, built
// for wasm32 as the web program is (tests/web/CMakeLists.txt). In place of
// the viewer it writes the cells a test hands it through the web console
// (WebConsole::writeCluster and writeCell), as the viewer's drawing does,
// so that the page reads and draws them by its own path. It has the web
// program's exports (src/web/web_main.cpp) and one more, webTestScript:
// the room a test writes the next screen's commands into before it sends
// a key. On each key the program carries them out and waits again.
//
// A command is an operation byte, then the row, column, attribute, count
// and length bytes, then `length` bytes:
//   'C'  a cluster of `length` bytes of UTF-8, `count` cells wide, at the cell
//   'B'  `count` cells of the code page 437 byte that is the first of the bytes
//   'K'  the cursor to the cell
// A 0 byte ends them. web_cluster_screen.cpp writes them.
#include "web/unwind_stack.h"
#include "web/web_console.h"
#include "web/web_imports.h"

#define SELFDOC_WEB_EXPORT(name) extern "C" __attribute__((export_name(#name)))

extern "C" void __wasm_call_ctors();

namespace {

constexpr uint32_t SLOT_ROOM = 65536;
constexpr uint32_t SCRIPT_ROOM = 32768;

uint8_t slot[selfdoc::SCREEN_COLUMNS + SLOT_ROOM];  // the header line, then the image
uint8_t script[SCRIPT_ROOM];
selfdoc::UnwindStack unwindStack;
selfdoc::WebFiles files;
selfdoc::WebConsole console(files);
bool loaded = false;

void carryOut() {
    for (uint32_t at = 0; at + 6 <= SCRIPT_ROOM && script[at] != 0;) {
        const uint8_t operation = script[at], row = script[at + 1], column = script[at + 2],
                      attribute = script[at + 3], count = script[at + 4], length = script[at + 5];
        const uint8_t* bytes = script + at + 6;
        at += 6u + length;
        if (at > SCRIPT_ROOM) break;
        console.setCursor(row, column);
        if (operation == 'C') console.writeCluster(bytes, length, count, attribute);
        if (operation == 'B' && length > 0) console.writeCell(bytes[0], attribute, count);
    }
    script[0] = 0;
}

}  // namespace

SELFDOC_WEB_EXPORT(webSlot) uint8_t* webSlot() { return slot; }
// The image's room, after the header line, as the viewer's program gives
// it (web_main.cpp), here of a fixed size.
SELFDOC_WEB_EXPORT(webImageRoom) uint8_t* webImageRoom(uint32_t length) {
    return length <= SLOT_ROOM ? slot + selfdoc::SCREEN_COLUMNS : nullptr;
}
// Any image will do: the program shows none.
SELFDOC_WEB_EXPORT(webLoad) const char* webLoad(uint32_t) {
    if (!loaded) __wasm_call_ctors();
    loaded = true;
    return nullptr;
}
SELFDOC_WEB_EXPORT(webTestScript) uint8_t* webTestScript() { return script; }
SELFDOC_WEB_EXPORT(webRun) void webRun() {
    for (;;) {
        selfdoc::Key key;
        console.readKey(key);
        carryOut();
    }
}
SELFDOC_WEB_EXPORT(webCells) const selfdoc::Cell* webCells() { return console.cells(); }
SELFDOC_WEB_EXPORT(webCursor) uint32_t webCursor() { return console.packedCursor(); }
SELFDOC_WEB_EXPORT(webUnwindStack) selfdoc::UnwindStack* webUnwindStack() {
    return unwindStack.emptied();
}
