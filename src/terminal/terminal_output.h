// What the terminal console writes to its terminal, through a fixed
// buffer. An update (what is appended between beginUpdate and send) goes
// out in one write when it fits the buffer, and one of SYNCHRONIZE_FROM
// bytes or more is framed as synchronized output: a terminal that knows it
// shows the update at once, never half done. A small update is sent bare,
// since the frame's 16 bytes would be a sizeable part of it and the
// terminal takes one write in one read anyway.
#pragma once

#include <stddef.h>

#include "text/byte_sink.h"

namespace selfdoc {

class TerminalOutput final : public ByteSink {
public:
    static constexpr size_t ROOM = 16384;
    static constexpr size_t SYNCHRONIZE_FROM = 256;

    explicit TerminalOutput(int fd = -1) : fd_(fd) {}
    TerminalOutput(const TerminalOutput&) = delete;
    TerminalOutput& operator=(const TerminalOutput&) = delete;

    void setDescriptor(int fd) { fd_ = fd; }
    // What is appended from here to the next send is one update.
    void beginUpdate();
    // Writes what was appended since the last send. False once a write
    // failed: the terminal is gone, and nothing more is written.
    bool send();
    bool failed() const { return failed_; }

protected:
    void write(const char* bytes, size_t length) override;

private:
    static constexpr size_t FRAME = 8;  // bytes of the begin and of the end mark

    // Writes the buffer's bytes, from the begin mark when `framed`.
    void writeOut(bool framed);

    int fd_;
    bool failed_ = false;
    bool updating_ = false;
    bool framing_ = false;  // a part of the update went out framed already
    // The begin mark's room, the bytes, the end mark's room.
    char buffer_[FRAME + ROOM + FRAME];
    size_t size_ = 0;
};

}  // namespace selfdoc
