/*
 * Collects what std::cout prints in a fixed buffer and passes it to descriptor 1 when the buffer
 * fills, on a flush, at finish and on destruction.
 */
#include "posix/standard_output.h"

#include <errno.h>
#include <unistd.h>

#include <iostream>

#include "posix/write_all.h"

namespace selfdoc {

StandardOutput::StandardOutput() : previous_(std::cout.rdbuf(this)) {
    setp(buffer_, buffer_ + sizeof buffer_);
}

StandardOutput::~StandardOutput() {
    drain();
    // Comes after the drain; std::cout must not keep pointing at a buffer that is going away.
    std::cout.rdbuf(previous_);
}

int StandardOutput::finish() {
    drain();
    return error_;
}

int StandardOutput::overflow(int character) {
    if (!drain()) return traits_type::eof();
    if (character != traits_type::eof()) {
        *pptr() = traits_type::to_char_type(character);
        pbump(1);
    }
    return traits_type::not_eof(character);
}

int StandardOutput::sync() { return drain() ? 0 : -1; }

bool StandardOutput::drain() {
    const size_t length = static_cast<size_t>(pptr() - pbase());
    // After a failure the rest goes nowhere: the first reason is the one
    // to report.
    if (length > 0 && error_ == 0 && !writeAll(STDOUT_FILENO, pbase(), length))
        error_ = errno != 0 ? errno : EIO;
    // Empties the buffer even after a failure, so overflow always finds room.
    setp(buffer_, buffer_ + sizeof buffer_);
    return error_ == 0;
}

}  // namespace selfdoc
