// Bytes for a Windows file handle, gathered in a fixed buffer and written
// with WriteFile whenever it fills and at flush: the plain text the
// Windows program writes when standard output is a pipe or a file.
// Freestanding: it needs no library beyond KERNEL32.
#pragma once

#include <stdint.h>

#include "text/buffered_sink.h"

namespace selfdoc {

class HandleSink final : public BufferedSink<4096> {
public:
    explicit HandleSink(void* handle) : handle_(handle) {}

    // Writes what is gathered. False once any write failed; nothing more
    // is written then.
    bool flush() { return sendGathered(); }
    // The Windows error code of the write that failed.
    uint32_t error() const { return error_; }

protected:
    bool deliver(const char* bytes, size_t length) override;

private:
    void* handle_;  // HANDLE
    uint32_t error_ = 0;
};

}  // namespace selfdoc
