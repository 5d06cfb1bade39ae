// The file services of the write-out, apart from the screen, so that a
// backend can pair the screen in memory with the files of its system:
// POSIX files, Windows files, a browser's download. Freestanding: no
// hosted header, no heap.
#pragma once

#include <stdint.h>

#include "console/console.h"

namespace selfdoc {

// Each operation acts as the Console operation of the same name.
class FileServices {
public:
    virtual FileHandle createFile(const char* name) = 0;
    virtual FileHandle openFile(const char* name) = 0;
    virtual bool writeFile(FileHandle handle, const uint8_t* bytes, uint16_t length) = 0;
    virtual bool closeFile(FileHandle handle) = 0;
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
