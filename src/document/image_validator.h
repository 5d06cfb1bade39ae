// Checks that bytes claimed to be a document image are one, so that the
// viewer can show it without reading outside it: the hosted image (format
// version 3, docs/image.md) and the DOS program's segment image.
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
    // The format version the image names when it is a hosted image of a
    // version this program does not read (problem is then set), else 0.
    uint32_t unknownVersion = 0;

    bool ok() const { return problem == nullptr; }
};

// Accepts a hosted image when its mark and version are this program's, its
// header words agree with the `size` bytes present (header, text, line
// table, nothing left over), the first entry is the first text byte, the
// last one is the end line, right after the CR LF that ends the last shown
// line, and the end line holds no line end. Reads the header, the first and
// last entries and the end line only, so that a stub opens the largest
// document without reading it all: DocumentImage reads any table that
// passes without leaving the text.
ImageCheck checkImageFrame(const uint8_t* bytes, size_t size);

// checkImageFrame, and every other entry follows the CR LF that ends the
// line before it and no line holds a CR or LF of its own: what the tool
// asks of every image it writes or reads back.
ImageCheck validateImage(const uint8_t* bytes, size_t size);

// The same whole check of a segment image laid out for its place in a
// 64 KiB segment: three 16-bit header words, the text, 16-bit line starts
// that are segment positions.
ImageCheck validateSegmentImage(const uint8_t* bytes, size_t size);

}  // namespace selfdoc
