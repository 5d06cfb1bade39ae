// The write-out's file services on Windows. Names are used exactly as
// typed, their bytes taken as code page 437; LPT1 and LPT2 (any case, an
// optional colon) reach the Windows printer devices of those names. No
// library beyond KERNEL32: the Windows viewer stub is freestanding.
#pragma once

#include <stdint.h>

#include "console/file_services.h"

namespace selfdoc {

class WindowsFiles final : public FileServices {
public:
    constexpr WindowsFiles() = default;
    WindowsFiles(const WindowsFiles&) = delete;
    WindowsFiles& operator=(const WindowsFiles&) = delete;

    FileHandle createFile(const char* name) override;
    FileHandle openFile(const char* name) override;
    bool writeFile(FileHandle handle, const uint8_t* bytes, uint16_t length) override;
    bool closeFile(FileHandle handle) override;
    // Why the last file service failed, in words: the common Windows
    // errors in words of this program's own, others as Windows words them
    // (in English where it can), else "Windows error N".
    const char* lastFileError() override { return lastError_; }
    // Whether the handle is a device (a printer, the console, NUL) rather
    // than a file on a disk.
    bool isDevice(FileHandle handle) const;

    static constexpr int MAX_FILES = 4;  // the write-out needs one at a time
    static constexpr int MAX_ERROR_LENGTH = 79;

private:
    FileHandle keep(void* handle);
    void* handleOf(FileHandle handle) const;
    // Words the error into lastError_; `printer` is the LPT number the
    // failed service tried to reach, 0 for a file.
    void fail(uint32_t error, int printer = 0);

    void* handles_[MAX_FILES] = {};
    char lastError_[MAX_ERROR_LENGTH + 1] = {};
};

// The words lastFileError gives for the Windows error code `error`, in
// `out` (NUL-terminated, at most `capacity` characters before the NUL).
void windowsErrorWords(uint32_t error, char* out, int capacity);

}  // namespace selfdoc
