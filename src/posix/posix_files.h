// The write-out's file services on a POSIX system. Names are used exactly
// as typed; LPT1 and LPT2 reach the print spooler instead of a file.
//
// A regular file (or a new one) is written to a temporary file beside it,
// renamed over it only once every byte is written and closed, so that a
// full disk or any other failure leaves the old file as it was and no part
// of a new one. A device, a named pipe, a file with other names (hard
// links), one whose owner the process cannot keep, and the open that
// follows a failed create are written in place. A named pipe is opened
// without waiting for a reader. The running program's own file is never
// written, under any name.
#pragma once

#include <limits.h>
#include <stdint.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "console/file_services.h"
#include "posix/print_spooler.h"

namespace selfdoc {

// A file as the system knows it, whatever name reaches it.
struct FileIdentity {
    dev_t device;
    ino_t inode;
};

class PosixFiles : public FileServices {
public:
    PosixFiles() = default;
    PosixFiles(const PosixFiles&) = delete;
    PosixFiles& operator=(const PosixFiles&) = delete;
    virtual ~PosixFiles();

    FileHandle createFile(const char* name) override;
    FileHandle openFile(const char* name) override;
    bool writeFile(FileHandle handle, const uint8_t* bytes, uint32_t length) override;
    bool closeFile(FileHandle handle) override;
    const char* lastFileError() override { return lastError_; }

    // Refuses, under any name, to create or open `file`: the source of the
    // document shown, which the stored text (code page 437, markup and all)
    // must never replace.
    void protectFile(const FileIdentity& file);

private:
    enum class Replacement { started, refused, inPlace };
    Replacement startReplacement(const char* name, const struct stat* existing, int& fd);
    FileHandle openInPlace(const char* name, int flags);
    // Whether `file` may not be written: the protected source or the
    // running program's own file, which the text would turn into a program
    // that no longer starts; says why when so.
    bool refuses(const struct stat& file);
    // Stats `name` into `info`: found, missing (a new file), or refused
    // (a file `refuses`, or a loop of symbolic links), saying why.
    enum class Lookup { found, missing, refused };
    Lookup lookUp(const char* name, struct stat& info);
    bool finishReplacement();
    void fail(int error);
    void fail(const char* reason);

    PrintJob printJob_;
    // The temporary file being written in place of a regular file, and the
    // file it is renamed over at close.
    int replacementHandle_ = -1;
    bool replacementFailed_ = false;
    char replacementTemporary_[PATH_MAX] = "";
    char replacementTarget_[PATH_MAX] = "";
    bool protecting_ = false;
    FileIdentity protected_{};
    char lastError_[160] = "";
};

}  // namespace selfdoc
