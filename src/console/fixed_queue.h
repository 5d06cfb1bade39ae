// A queue of at most CAPACITY items in fixed storage, oldest first, as a
// ring: what a console has taken from its system (keys decoded from a
// terminal's bytes, a Windows console's key events) and not yet handed
// out. Needs no library: the viewer stubs build it without the C++ one.
#pragma once

#include <stddef.h>

namespace selfdoc {

template <typename Item, size_t ROOM>
class FixedQueue {
public:
    static constexpr size_t CAPACITY = ROOM;

    // Adds `item` after the newest; false, the item dropped, when the
    // queue is full.
    bool push(const Item& item) {
        if (count_ == CAPACITY) return false;
        items_[(first_ + count_++) % CAPACITY] = item;
        return true;
    }
    // The oldest item, taken off the queue; false when it is empty.
    bool take(Item& item) {
        if (count_ == 0) return false;
        item = items_[first_];
        drop();
        return true;
    }
    // The oldest item, left on the queue; the queue must not be empty.
    Item& oldest() { return items_[first_]; }
    // Takes the oldest item off the queue, if there is one.
    void drop() {
        if (count_ == 0) return;
        first_ = (first_ + 1) % CAPACITY;
        if (--count_ == 0) first_ = 0;
    }
    void clear() { first_ = count_ = 0; }
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    // The item `index` places after the oldest.
    const Item& operator[](size_t index) const { return items_[(first_ + index) % CAPACITY]; }

private:
    Item items_[CAPACITY] = {};
    size_t first_ = 0;
    size_t count_ = 0;
};

}  // namespace selfdoc
