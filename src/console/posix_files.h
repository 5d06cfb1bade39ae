// The write-out's file services on a POSIX system. Names are used exactly
// as typed; LPT1 and LPT2 reach the print spooler instead of a file.
#pragma once

#include <stdint.h>

#include "console/file_services.h"

namespace selfdoc {

class PosixFiles : public FileServices {
public:
    PosixFiles() = default;
    PosixFiles(const PosixFiles&) = delete;
    PosixFiles& operator=(const PosixFiles&) = delete;
    virtual ~PosixFiles();

    FileHandle createFile(const char* name) override;
    FileHandle openFile(const char* name) override;
    bool writeFile(FileHandle handle, const uint8_t* bytes, uint16_t length) override;
    bool closeFile(FileHandle handle) override;
    const char* lastFileError() override { return lastError_; }

private:
    FileHandle openPrinter(int printer);
    void fail(int error);
    void fail(const char* reason);

    // The spooler process behind a printer handle, or -1.
    int printerProcess_ = -1;
    int printerHandle_ = -1;
    char lastError_[160] = "";
};

// 1 for "LPT1", 2 for "LPT2" (any case, optional trailing colon), else 0.
int printerNumber(const char* name);

}  // namespace selfdoc
