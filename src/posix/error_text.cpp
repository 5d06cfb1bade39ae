#include "posix/error_text.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "posix/write_all.h"
#include "text/byte_sink.h"

namespace selfdoc {
namespace {

struct ErrorWords {
    int error;
    const char* words;
};

// musl's words, for the errors that opening, writing, closing, renaming
// and syncing a file, a pipe to the print spooler and the terminal give.
constexpr ErrorWords ERROR_WORDS[] = {
    {EPERM, "Operation not permitted"},
    {ENOENT, "No such file or directory"},
    {EINTR, "Interrupted system call"},
    {EIO, "I/O error"},
    {ENXIO, "No such device or address"},
    {EBADF, "Bad file descriptor"},
    {ECHILD, "No child process"},
    {EAGAIN, "Resource temporarily unavailable"},
    {ENOMEM, "Out of memory"},
    {EACCES, "Permission denied"},
    {EFAULT, "Bad address"},
    {EBUSY, "Resource busy"},
    {EEXIST, "File exists"},
    {EXDEV, "Cross-device link"},
    {ENODEV, "No such device"},
    {ENOTDIR, "Not a directory"},
    {EISDIR, "Is a directory"},
    {EINVAL, "Invalid argument"},
    {ENFILE, "Too many open files in system"},
    {EMFILE, "No file descriptors available"},
    {ENOTTY, "Not a tty"},
    {ETXTBSY, "Text file busy"},
    {EFBIG, "File too large"},
    {ENOSPC, "No space left on device"},
    {ESPIPE, "Invalid seek"},
    {EROFS, "Read-only file system"},
    {EMLINK, "Too many links"},
    {EPIPE, "Broken pipe"},
    {ENAMETOOLONG, "Filename too long"},
    {ENOLCK, "No locks available"},
    {ENOSYS, "Function not implemented"},
    {ELOOP, "Symbolic link loop"},
    {EOVERFLOW, "Value too large for data type"},
    {ENOTSOCK, "Not a socket"},
    {EOPNOTSUPP, "Not supported"},
    {ENOTCONN, "Socket not connected"},
    {ECONNRESET, "Connection reset by peer"},
    {ETIMEDOUT, "Operation timed out"},
    {ESTALE, "Stale file handle"},
    {EREMOTEIO, "Remote I/O error"},
    {EDQUOT, "Quota exceeded"},
    {ENOMEDIUM, "No medium found"},
    {ECANCELED, "Operation canceled"},
};

}  // namespace

const char* tableErrorText(int error) {
    for (const ErrorWords& entry : ERROR_WORDS)
        if (entry.error == error) return entry.words;
    return "No error information";
}

const char* errorText(int error) {
#if defined(__GLIBC__)
    return strerror(error);
#else
    return tableErrorText(error);
#endif
}

void writeErrorLine(const char* first, const char* second, const char* third, const char* fourth,
                    const char* fifth) {
    const char* const texts[] = {first, second, third, fourth, fifth};
    FixedBytes<1024> line;
    for (const char* text : texts) line.append(text);
    line.append('\n');
    writeAll(STDERR_FILENO, line.data(), line.size());
}

}  // namespace selfdoc
