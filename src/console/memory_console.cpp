/*
 * Replays scripted keys in order, resizing the screen before a resize key is returned.
 */
#include "console/memory_console.h"

namespace selfdoc {

bool MemoryConsole::readKey(Key& key) {
    if (next_ >= keys_.size()) return false;
    key = keys_[next_++];
    // With no stored size left, the key is still handed out.
    if (key.scanCode == SCAN_RESIZE && nextSize_ < sizes_.size()) {
        screen_.resize(sizes_[nextSize_].rows, sizes_[nextSize_].columns);
        ++nextSize_;
    }
    return true;
}

}  // namespace selfdoc
