// The in-memory console: the screen in memory and a scripted key source,
// with the file services it is given.
#pragma once

#include <stddef.h>

#include <utility>
#include <vector>

#include "console/hosted_console.h"
#include "console/scan_codes.h"

namespace selfdoc {

class MemoryConsole : public HostedConsole {
public:
    // `files` must outlive the console.
    explicit MemoryConsole(FileServices& files, std::vector<Key> keys = {})
        : HostedConsole(files), keys_(std::move(keys)) {}
    virtual ~MemoryConsole() = default;

    // The screen takes `rows` x `columns` (clamped as ScreenBuffer::resize
    // does) before the viewer draws on it.
    void setScreenSize(uint8_t rows, uint8_t columns) { screen_.resize(rows, columns); }

    // Hands out the scripted keys in order; false once they have run out.
    bool readKey(Key& key) override;
    void terminate() override { terminated_ = true; }

    void addKeys(const std::vector<Key>& keys) {
        keys_.insert(keys_.end(), keys.begin(), keys.end());
    }
    // After the keys added so far, the screen takes `rows` x `columns` and
    // the next key is SCAN_RESIZE, as a terminal resized there gives it.
    void addResize(uint8_t rows, uint8_t columns) {
        keys_.push_back(Key{SCAN_RESIZE, 0});
        sizes_.push_back(Size{rows, columns});
    }
    size_t keysRead() const { return next_; }
    bool terminated() const { return terminated_; }

private:
    struct Size {
        uint8_t rows;
        uint8_t columns;
    };
    std::vector<Key> keys_;
    std::vector<Size> sizes_;  // one for each SCAN_RESIZE among the keys
    size_t next_ = 0;
    size_t nextSize_ = 0;
    bool terminated_ = false;
};

}  // namespace selfdoc
