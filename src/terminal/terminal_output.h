// What the terminal console writes to its terminal, through a fixed
// buffer. An update (what is appended between beginUpdate and send) goes
// out in one write when it fits the buffer, and one of SYNCHRONIZE_FROM
// bytes or more is framed as synchronized output: a terminal that knows it
// shows the update at once, never half done. A small update is sent bare,
// since the frame's 16 bytes would be a sizeable part of it and the
// terminal takes one write in one read anyway.
#pragma once

#include <stddef.h>

#include "text/buffered_sink.h"

namespace selfdoc {

// Bytes of the begin and of the end mark of a synchronized update.
constexpr size_t UPDATE_MARK = 8;

class TerminalOutput final : public BufferedSink<16384, UPDATE_MARK> {
public:
    static constexpr size_t SYNCHRONIZE_FROM = 256;

    explicit TerminalOutput(int fd = -1) : fd_(fd) {}

    void setDescriptor(int fd) { fd_ = fd; }
    // What is appended from here to the next send is one update.
    void beginUpdate();
    // Writes what was appended since the last send. False once a write
    // failed: the terminal is gone, and nothing more is written.
    bool send();

protected:
    bool deliver(const char* bytes, size_t length) override;
    void bufferFull() override;

private:
    int fd_;
    bool updating_ = false;
    bool framing_ = false;  // a part of the update went out framed already
};

}  // namespace selfdoc
