/*
 * Reading advances an index and erases nothing, so keys added after the script ran out are still
 * read.
 */
#include "console/memory_console.h"

namespace selfdoc {

bool MemoryConsole::readKey(Key& key) {
    if (next_ >= keys_.size()) return false;
    key = keys_[next_++];
    return true;
}

}  // namespace selfdoc
