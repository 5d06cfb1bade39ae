// The write-out's file services on Windows. Names are used exactly as
// typed, their bytes taken as code page 437; LPT1 and LPT2 (any case, an
// optional colon) reach the Windows printer devices of those names.
//
// A file (or a new one) is written to a temporary file beside it, which
// takes its place only once every byte is written and closed, so that a
// full disk or any other failure leaves the old file as it was and no part
// of a new one. Devices (NUL, CON, COM1, ...) and a file whose folder
// takes no new file are written in place; the open that follows a failed
// create reaches devices only, never writing over a file's first bytes.
// This program's own file is refused under any name. No library beyond
// KERNEL32: the Windows viewer stub is freestanding.
#pragma once

#include <stdint.h>

#include "console/file_services.h"
#include "windows/windows_replacement.h"

namespace selfdoc {

class WindowsFiles final : public FileServices {
public:
    constexpr WindowsFiles() = default;
    WindowsFiles(const WindowsFiles&) = delete;
    WindowsFiles& operator=(const WindowsFiles&) = delete;

    FileHandle createFile(const char* name) override;
    FileHandle openFile(const char* name) override;
    bool writeFile(FileHandle handle, const uint8_t* bytes, uint32_t length) override;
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
    bool hasRoom() const;
    // Whether `existing` is this program's own file, which the stored
    // text must never replace.
    bool isOwnProgram(const ExistingFile& existing);
    // Starts writing `wide` through a temporary file: answers its handle,
    // NO_FILE with the reason set when the write-out is refused, or
    // NO_FILE with `inPlace` set when the file is to be written in place.
    FileHandle startReplacement(const wchar_t* wide, const ExistingFile& existing, bool& inPlace);
    void* handleOf(FileHandle handle) const;
    // Words the error into lastError_; `printer` is the LPT number the
    // failed service tried to reach, 0 for a file.
    void fail(uint32_t error, int printer = 0);
    void fail(const char* reason);

    void* handles_[MAX_FILES] = {};
    Replacement replacement_;
    FileHandle replacementHandle_ = NO_FILE;
    enum class OwnProgram : uint8_t {
        unknown,
        known,
        unknowable
    } ownProgram_ = OwnProgram::unknown;
    WindowsFileIdentity ownIdentity_ = {};
    char lastError_[MAX_ERROR_LENGTH + 1] = {};
};

// The words lastFileError gives for the Windows error code `error`, in
// `out` (NUL-terminated, at most `capacity` characters before the NUL).
void windowsErrorWords(uint32_t error, char* out, int capacity);

}  // namespace selfdoc
