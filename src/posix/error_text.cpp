#include "posix/error_text.h"

#include <errno.h>
#include <stddef.h>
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
// and syncing a file, a pipe to the print spooler and the terminal give,
// and running a program (execve) and following a link. (musl has no words
// for ELIBBAD, a program whose loader is damaged: those are glibc's.)
constexpr ErrorWords ERROR_WORDS[] = {
    {EPERM, "Operation not permitted"},
    {ENOENT, "No such file or directory"},
    {EINTR, "Interrupted system call"},
    {EIO, "I/O error"},
    {ENXIO, "No such device or address"},
    {E2BIG, "Argument list too long"},
    {ENOEXEC, "Exec format error"},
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
    {ELIBBAD, "Accessing a corrupted shared library"},
};

// Does strlen's work in a form that can run at compile time.
constexpr size_t textLength(const char* text) {
    size_t length = 0;
    while (text[length] != 0) ++length;
    return length;
}

// The table as it is stored: for each error a byte with its number, then
// its words and a NUL; a zero byte last. No pointer for each entry.
constexpr size_t PACKED_SIZE = [] {
    // Starts at 1 for the closing zero byte; "I/O error" then adds 1 + 9 + 1 = 11.
    size_t size = 1;
    for (const ErrorWords& entry : ERROR_WORDS) size += 1 + textLength(entry.words) + 1;
    return size;
}();

// Zero would read as the end of the table, and a number above 255 would lose its upper bits when
// packed.
constexpr bool numbersAreBytes() {
    for (const ErrorWords& entry : ERROR_WORDS)
        if (entry.error <= 0 || entry.error > 255) return false;
    return true;
}
static_assert(numbersAreBytes(), "each error number is stored in one byte");

struct PackedWords {
    char bytes[PACKED_SIZE];
};

constexpr PackedWords packWords() {
    // Zeroed from the start, which supplies the closing zero byte that the loop does not write.
    PackedWords packed{};
    size_t at = 0;
    for (const ErrorWords& entry : ERROR_WORDS) {
        packed.bytes[at++] = static_cast<char>(entry.error);
        for (const char* c = entry.words; *c != 0; ++c) packed.bytes[at++] = *c;
        packed.bytes[at++] = 0;
    }
    return packed;
}

constexpr PackedWords PACKED_WORDS = packWords();

}  // namespace

const char* tableErrorText(int error) {
    for (const char* at = PACKED_WORDS.bytes; *at != 0;) {
        // Compared as unsigned, since a stored number above 127 would be negative where char is
        // signed and never match.
        const bool found = static_cast<unsigned char>(*at) == error;
        const char* words = ++at;
        // Stops just past the NUL, on the next entry's number or the closing zero.
        while (*at++ != 0) {
        }
        if (found) return words;
    }
    // Reached for 0 too, as no entry may have that number.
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
    // Gathered first, so that the texts and the line end go out in a single writeAll; parameters
    // left at their default are empty and add nothing.
    FixedBytes<1024> line;
    for (const char* text : texts) line.append(text);
    line.append('\n');
    writeAll(STDERR_FILENO, line.data(), line.size());
}

}  // namespace selfdoc
