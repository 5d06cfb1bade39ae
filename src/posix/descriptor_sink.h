// Bytes for a file descriptor, gathered in a fixed buffer and written with
// writeAll whenever it fills and at flush: standard output's plain text.
#pragma once

#include <stddef.h>

#include "text/byte_sink.h"

namespace selfdoc {

class DescriptorSink final : public ByteSink {
public:
    static constexpr size_t ROOM = 16384;

    explicit DescriptorSink(int fd) : fd_(fd) {}
    DescriptorSink(const DescriptorSink&) = delete;
    DescriptorSink& operator=(const DescriptorSink&) = delete;

    // Writes what is gathered. False, with errno set by the write that
    // failed, once any write failed; nothing more is written then.
    bool flush();

protected:
    void write(const char* bytes, size_t length) override;

private:
    int fd_;
    bool failed_ = false;
    int error_ = 0;
    char buffer_[ROOM];
    size_t size_ = 0;
};

}  // namespace selfdoc
