// The write-out's file services in a web page: a file becomes a download
// under the name typed, holding the bytes written; LPT1 and LPT2 become the
// browser's print dialog with the text. The page's script does the
// delivering; this side keeps one output open at a time. Freestanding.
#pragma once

#include <stdint.h>

#include "console/file_services.h"

namespace selfdoc {

class WebFiles final : public FileServices {
public:
    constexpr WebFiles() = default;

    FileHandle createFile(const char* name) override;
    // A download always starts empty, so opening is creating.
    FileHandle openFile(const char* name) override { return createFile(name); }
    bool writeFile(FileHandle handle, const uint8_t* bytes, uint32_t length) override;
    bool closeFile(FileHandle handle) override;
    const char* lastFileError() override { return lastError_; }

private:
    static constexpr FileHandle OUTPUT_HANDLE = 5;
    bool open_ = false;
    int printer_ = 0;  // the printer of the open output, 0 for a download
    const char* lastError_ = "";
};

}  // namespace selfdoc
