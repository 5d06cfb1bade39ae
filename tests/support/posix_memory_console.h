// The in-memory console with the POSIX file services, as `selfdoc replay`
// has it: the screen in memory, scripted keys and real files.
#pragma once

#include <utility>
#include <vector>

#include "console/memory_console.h"
#include "posix/posix_files.h"

namespace selfdoc {

class PosixMemoryConsole : public MemoryConsole {
public:
    explicit PosixMemoryConsole(std::vector<Key> keys = {})
        : MemoryConsole(posixFiles_, std::move(keys)) {}

private:
    // Bound by the base before it is made; used only once the console is.
    PosixFiles posixFiles_;
};

}  // namespace selfdoc
