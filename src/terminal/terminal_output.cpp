#include "terminal/terminal_output.h"

#include <string.h>

#include "posix/write_all.h"

namespace selfdoc {
namespace {

constexpr char BEGIN_UPDATE[] = "\x1b[?2026h";
constexpr char END_UPDATE[] = "\x1b[?2026l";
static_assert(sizeof BEGIN_UPDATE - 1 == 8 && sizeof END_UPDATE - 1 == 8);

}  // namespace

void TerminalOutput::beginUpdate() {
    updating_ = true;
    framing_ = false;
}

void TerminalOutput::writeOut(bool framed) {
    char* const bytes = buffer_ + FRAME;
    const char* from = bytes;
    size_t length = size_;
    if (framed) {
        memcpy(buffer_, BEGIN_UPDATE, FRAME);
        from = buffer_;
        length += FRAME;
    }
    size_ = 0;
    if (failed_ || length == 0) return;
    if (!writeAll(fd_, from, length)) failed_ = true;
}

void TerminalOutput::write(const char* bytes, size_t length) {
    while (length > 0) {
        if (size_ == ROOM) {
            // An update this large is framed, from its first part on.
            const bool framed = updating_ && !framing_;
            if (framed) framing_ = true;
            writeOut(framed);
        }
        const size_t part = length < ROOM - size_ ? length : ROOM - size_;
        memcpy(buffer_ + FRAME + size_, bytes, part);
        size_ += part;
        bytes += part;
        length -= part;
    }
}

bool TerminalOutput::send() {
    if (updating_) {
        updating_ = false;
        const bool framed = !framing_ && size_ >= SYNCHRONIZE_FROM;
        if (framing_ || framed) {
            memcpy(buffer_ + FRAME + size_, END_UPDATE, FRAME);  // the end mark's room
            size_ += FRAME;
        }
        framing_ = false;
        writeOut(framed);
    } else {
        writeOut(false);
    }
    return !failed_;
}

}  // namespace selfdoc
