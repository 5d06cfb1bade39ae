// Bytes for a file descriptor, gathered in a fixed buffer and written with
// writeAll whenever it fills and at flush: standard output's plain text.
#pragma once

#include <stddef.h>

#include "text/buffered_sink.h"

namespace selfdoc {

class DescriptorSink final : public BufferedSink<16384> {
public:
    explicit DescriptorSink(int fd) : fd_(fd) {}

    // Writes what is gathered. False, with errno set by the write that
    // failed, once any write failed; nothing more is written then.
    bool flush();

protected:
    bool deliver(const char* bytes, size_t length) override;

private:
    int fd_;
    int error_ = 0;
};

}  // namespace selfdoc
