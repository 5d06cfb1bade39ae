// Reading a whole file, pipe or device of bounded size on a POSIX system,
// for the hosted programs' inputs: a document, the viewer stub, a DOS
// executable. Each is opened once and read to its end, so that a pipe or a
// FIFO gives all it has, and never past a limit, so that an endless source
// (/dev/zero) is refused instead of filling the memory. Fixed storage
// only: the bytes go to the caller in pieces.
#pragma once

#include <stddef.h>

namespace selfdoc {

struct ReadOutcome {
    size_t length = 0;       // bytes handed to the caller
    int error = 0;           // errno of the open or read that failed; 0 when none did
    bool directory = false;  // the path names a folder, which holds no bytes to read
    bool tooLarge = false;   // there is more than `limit` bytes; only the first were handed on

    bool ok() const { return error == 0 && !directory && !tooLarge; }
};

// Hands each piece of the file at `path` to `take` with `context`, up to
// `limit` bytes in all, and stops reading there; a regular file larger than
// `limit` is refused by its size, unread.
ReadOutcome readFileInPieces(const char* path, size_t limit,
                             void (*take)(void* context, const char* bytes, size_t length),
                             void* context);
// The same from the open descriptor `fd` (standard input, say), from where
// it stands; the descriptor stays open.
ReadOutcome readDescriptorInPieces(int fd, size_t limit,
                                   void (*take)(void* context, const char* bytes, size_t length),
                                   void* context);

}  // namespace selfdoc
