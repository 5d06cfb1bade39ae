// The in-memory console: the screen in memory and a scripted key source,
// with the file services it is given.
#pragma once

#include <stddef.h>

#include <utility>
#include <vector>

#include "console/hosted_console.h"

namespace selfdoc {

class MemoryConsole : public HostedConsole {
public:
    // `files` must outlive the console.
    explicit MemoryConsole(FileServices& files, std::vector<Key> keys = {})
        : HostedConsole(files), keys_(std::move(keys)) {}
    virtual ~MemoryConsole() = default;

    // Hands out the scripted keys in order; false once they have run out.
    bool readKey(Key& key) override;
    void terminate() override { terminated_ = true; }

    void addKeys(const std::vector<Key>& keys) {
        keys_.insert(keys_.end(), keys.begin(), keys.end());
    }
    size_t keysRead() const { return next_; }
    bool terminated() const { return terminated_; }

private:
    std::vector<Key> keys_;
    size_t next_ = 0;
    bool terminated_ = false;
};

}  // namespace selfdoc
