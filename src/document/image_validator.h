// Checks that bytes claimed to be a document image are one, so that the
// viewer can show it without reading outside it.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace selfdoc {

struct ImageCheck {
    // NUL-terminated description of the first problem found, or nullptr
    // when the image is sound.
    const char* problem;
    // The line-table entry the problem concerns, or -1.
    int32_t entry;

    bool ok() const { return problem == nullptr; }
};

// Accepts the image when its header words agree with the `size` bytes
// present (header, text, line table, nothing left over), the first entry is
// the first text byte, every other entry follows the CR LF that ends the
// line before it, no line holds a CR or LF of its own, and the last entry
// is the end line, which holds neither.
ImageCheck validateImage(const uint8_t* bytes, size_t size);

}  // namespace selfdoc
