// Where the unwound call stack is kept while the page waits for a key, in
// the layout Binaryen's Asyncify reads: the next free byte, the end, then
// the room. Every WebAssembly program the page runs keeps one.
#pragma once

#include <stdint.h>

namespace selfdoc {

constexpr uint32_t UNWIND_ROOM = 4096;

struct UnwindStack {
    uint8_t* next;
    uint8_t* end;
    uint8_t room[UNWIND_ROOM];

    // The stack emptied, for asyncify_start_unwind.
    UnwindStack* emptied() {
        next = room;
        end = room + UNWIND_ROOM;
        return this;
    }
};

}  // namespace selfdoc
