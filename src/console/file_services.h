// The file services of the write-out, apart from the screen, so that a
// backend can pair the screen in memory with the files of its system:
// POSIX files, Windows files, a browser's download. Freestanding: no
// hosted header, no heap.
#pragma once

#include <stdint.h>

namespace selfdoc {

// A file handle; NO_FILE when a create or open failed.
using FileHandle = int16_t;
constexpr FileHandle NO_FILE = -1;

// The operations a console offers for the write-out, and what a backend
// pairs with its screen in memory.
class FileServices {
public:
    // `name` is NUL-terminated and used as it stands. create empties an
    // existing file; open keeps its bytes and writes from the first one.
    // A backend whose create tries every way that leaves a file whole may
    // refuse open for a file, whose old tail would stay after a shorter
    // text (POSIX and Windows do).
    virtual FileHandle createFile(const char* name) = 0;
    virtual FileHandle openFile(const char* name) = 0;
    // Answers false unless every byte was written.
    virtual bool writeFile(FileHandle handle, const uint8_t* bytes, uint32_t length) = 0;
    virtual bool closeFile(FileHandle handle) = 0;
    // A short text naming why the last file service failed, such as
    // "No space left on device"; NUL-terminated, owned by the services.
    virtual const char* lastFileError() = 0;

protected:
    ~FileServices() = default;
};

// The printer port a write-out name stands for: 1 for "LPT1", 2 for "LPT2"
// (any case, an optional trailing colon), else 0.
constexpr int printerPortNumber(const char* name) {
    const char port[] = "LPT";
    for (int i = 0; i < 3; ++i) {
        const char c = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 32) : name[i];
        if (c != port[i]) return 0;
    }
    const char digit = name[3];
    if (digit != '1' && digit != '2') return 0;
    const char* rest = name + 4;
    if (*rest == ':') ++rest;
    return *rest == 0 ? digit - '0' : 0;
}

}  // namespace selfdoc
