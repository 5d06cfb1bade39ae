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

}  // namespace selfdoc
