// The write-out's file services on a POSIX system. Names are used exactly
// as typed; LPT1 and LPT2 reach the print spooler instead of a file.
//
// A regular file (or a new one) is written to a temporary file beside it,
// renamed over it only once every byte is written and closed, so that a
// full disk or any other failure leaves the old file as it was and no part
// of a new one. A file with other names (hard links), one whose owner the
// process cannot keep, and one whose folder takes no new file are written
// in place, so that every name keeps it: the room for the whole text is
// reserved before the first byte changes and the old tail is cut at close,
// so that such a write too is whole or leaves the file as it was. A file
// its mode makes read-only, or one the process may not write, is never
// written. A device or a named pipe is written as it is, a pipe opened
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
    // Starts the temporary file that is to replace `name` (`existing` its
    // file, null for a new one): its descriptor, or -1 with errno set when
    // the file is to be written in place instead.
    int startReplacement(const char* name, const struct stat* existing);
    FileHandle openInPlace(const char* name, int flags);
    // Opens the regular file `name` to be written in place, its bytes kept
    // until the first write.
    FileHandle openFileInPlace(const char* name);
    // Makes sure the file written in place has room for `end` bytes before
    // any of them is written; false with errno set, the file unchanged.
    bool reserveInPlace(off_t end);
    bool finishInPlace();
    // Whether `file` may not be written: the protected source or the
    // running program's own file, which the text would turn into a program
    // that no longer starts; says why when so.
    bool refuses(const struct stat& file);
    // Stats `name` into `info`: found, missing (a new file), or refused
    // (a file `refuses`, or a loop of symbolic links), saying why.
    enum class Lookup { found, missing, refused };
    Lookup lookUp(const char* name, struct stat& info);
    bool finishReplacement();
    // Syncs and closes `fd`, a file written whole when `ok`; false, with
    // the reason noted, when `ok` was false or either step fails.
    bool syncAndClose(int fd, bool ok);
    void fail(int error);
    void fail(const char* reason);

    PrintJob printJob_;
    // The temporary file being written in place of a regular file, and the
    // file it is renamed over at close.
    int replacementHandle_ = -1;
    bool replacementFailed_ = false;
    char replacementTemporary_[PATH_MAX] = "";
    char replacementTarget_[PATH_MAX] = "";
    // The regular file being written in place: its size before, the bytes
    // written to it so far, whether a write failed.
    int inPlaceHandle_ = -1;
    off_t inPlaceOldSize_ = 0;
    off_t inPlaceWritten_ = 0;
    bool inPlaceFailed_ = false;
    bool protecting_ = false;
    FileIdentity protected_{};
    char lastError_[160] = "";
};

}  // namespace selfdoc
