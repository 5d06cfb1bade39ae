/*
 * Repeats write from the first byte not yet taken until none are left, so a length of 0 succeeds
 * without any call.
 */
#include "posix/write_all.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

namespace selfdoc {

bool writeAll(int fd, const void* bytes, size_t length) {
    const char* next = static_cast<const char*>(bytes);
    size_t left = length;
    while (left > 0) {
        const ssize_t written = write(fd, next, left);
        if (written > 0) {
            next += written;
            left -= static_cast<size_t>(written);
            continue;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd wait{fd, POLLOUT, 0};
            // Waits without a time limit; an interrupted wait just leads back to another write
            // attempt.
            if (poll(&wait, 1, -1) < 0 && errno != EINTR) return false;
            continue;
        }
        return false;
    }
    return true;
}

}  // namespace selfdoc
