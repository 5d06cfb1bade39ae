#include "posix/descriptor_sink.h"

#include <errno.h>
#include <string.h>

#include "posix/write_all.h"

namespace selfdoc {

void DescriptorSink::write(const char* bytes, size_t length) {
    while (length > 0) {
        if (size_ == ROOM) flush();
        const size_t part = length < ROOM - size_ ? length : ROOM - size_;
        memcpy(buffer_ + size_, bytes, part);
        size_ += part;
        bytes += part;
        length -= part;
    }
}

bool DescriptorSink::flush() {
    if (!failed_ && size_ > 0 && !writeAll(fd_, buffer_, size_)) {
        failed_ = true;
        error_ = errno;
    }
    size_ = 0;
    if (failed_) errno = error_;
    return !failed_;
}

}  // namespace selfdoc
