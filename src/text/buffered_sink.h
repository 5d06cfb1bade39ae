// A byte sink that gathers bytes in a fixed buffer of ROOM bytes and hands
// them on in large pieces: whenever the buffer fills, and when its owner
// sends them. Where they go is the derived class's `deliver`: a file
// descriptor (standard output, a terminal), a Windows handle. Once a
// delivery fails nothing more is delivered. MARGIN bytes before and after
// the gathered ones are room for marks sent around them in the same piece
// (a terminal's synchronized-update frame). Needs no library: every
// viewer stub builds it.
#pragma once

#include <stddef.h>

#include "text/byte_sink.h"

namespace selfdoc {

template <size_t ROOM, size_t MARGIN = 0>
class BufferedSink : public ByteSink {
public:
    static constexpr size_t CAPACITY = ROOM;

    // Whether a delivery failed.
    bool failed() const { return failed_; }

protected:
    constexpr BufferedSink() = default;
    BufferedSink(const BufferedSink&) = delete;
    BufferedSink& operator=(const BufferedSink&) = delete;
    ~BufferedSink() = default;

    // Hands on `length` bytes; false unless every one was written.
    virtual bool deliver(const char* bytes, size_t length) = 0;
    // The buffer is full and more bytes come; it must be emptied. By
    // default the gathered bytes are sent as they are.
    virtual void bufferFull() { sendGathered(); }

    // Delivers `before` (MARGIN bytes, or null for none), the gathered
    // bytes and `after` (the same) in one piece, and empties the buffer.
    // False once any delivery failed.
    bool sendGathered(const char* before = nullptr, const char* after = nullptr) {
        char* from = buffer_ + MARGIN;
        size_t length = size_;
        if (before != nullptr) {
            copy(buffer_, before, MARGIN);
            from = buffer_;
            length += MARGIN;
        }
        if (after != nullptr) {
            copy(buffer_ + MARGIN + size_, after, MARGIN);
            length += MARGIN;
        }
        size_ = 0;
        if (!failed_ && length > 0 && !deliver(from, length)) failed_ = true;
        return !failed_;
    }
    // How many bytes are gathered and not yet sent.
    size_t gathered() const { return size_; }

    void write(const char* bytes, size_t length) override {
        while (length > 0) {
            if (size_ == ROOM) bufferFull();
            const size_t part = length < ROOM - size_ ? length : ROOM - size_;
            copy(buffer_ + MARGIN + size_, bytes, part);
            size_ += part;
            bytes += part;
            length -= part;
        }
    }

private:
    static void copy(char* to, const char* from, size_t length) {
        for (size_t i = 0; i < length; ++i) to[i] = from[i];
    }

    char buffer_[MARGIN + ROOM + MARGIN] = {};
    size_t size_ = 0;
    bool failed_ = false;
};

}  // namespace selfdoc
