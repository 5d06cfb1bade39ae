/*
 * Keeps the errno of a failed write in error_, so that flush can set it again when it reports
 * failure.
 */
#include "posix/descriptor_sink.h"

#include <errno.h>

#include "posix/write_all.h"

namespace selfdoc {

bool DescriptorSink::deliver(const char* bytes, size_t length) {
    if (writeAll(fd_, bytes, length)) return true;
    error_ = errno;
    return false;
}

bool DescriptorSink::flush() {
    const bool written = sendGathered();
    if (!written) errno = error_;
    return written;
}

}  // namespace selfdoc
