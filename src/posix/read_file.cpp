/*
 * Streams bytes to a callback through a fixed stack buffer, counting them against a limit. The
 * path version opens the file, delegates the reading to the descriptor version and closes what it
 * opened. Pieces already handed on are not taken back when a later read fails or the limit is
 * passed, so callers must check the outcome before relying on them.
 */
#include "posix/read_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace selfdoc {

ReadOutcome readFileInPieces(const char* path, size_t limit,
                             void (*take)(void* context, const char* bytes, size_t length),
                             void* context) {
    int fd = -1;
    while ((fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY)) < 0 && errno == EINTR) {
    }
    if (fd < 0) {
        ReadOutcome outcome;
        outcome.error = errno;
        return outcome;
    }
    // A regular file says its size: one over the limit is refused before
    // any of it is read (it may be hundreds of megabytes).
    struct stat info {};
    // Only a regular file's size is trusted here; pipes and devices are left to the counting loop.
    // A size equal to the limit passes.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<unsigned long long>(info.st_size) > limit) {
        close(fd);
        ReadOutcome outcome;
        outcome.tooLarge = true;
        return outcome;
    }
    const ReadOutcome outcome = readDescriptorInPieces(fd, limit, take, context);
    close(fd);
    return outcome;
}

ReadOutcome readDescriptorInPieces(int fd, size_t limit,
                                   void (*take)(void* context, const char* bytes, size_t length),
                                   void* context) {
    ReadOutcome outcome;
    struct stat info {};
    // Opening a folder read-only succeeds, so it is caught here, before read fails on it.
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        outcome.directory = true;
        return outcome;
    }
    char buffer[16384];
    for (;;) {
        // One byte past the limit tells a source that has more.
        const size_t room = limit - outcome.length;
        // With limit 20000 and a full first read of 16384, room is 3616 and 3617 bytes are asked
        // for; getting all 3617 sets tooLarge and hands on 3616. The comparison also keeps room +
        // 1 within the buffer and from overflowing.
        const size_t wanted = room < sizeof buffer ? room + 1 : sizeof buffer;
        const ssize_t got = read(fd, buffer, wanted);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            outcome.error = errno;
            break;
        }
        if (got == 0) break;
        size_t count = static_cast<size_t>(got);
        if (count > room) {
            outcome.tooLarge = true;
            count = room;
        }
        // Count is 0 when the limit was already reached and only the extra byte arrived.
        if (count > 0) take(context, buffer, count);
        outcome.length += count;
        if (outcome.tooLarge) break;
    }
    return outcome;
}

}  // namespace selfdoc
