/*
 * Puts the synchronized-output marks around an update, at its first overflow of the buffer or, if
 * it never overflowed, by its size at send.
 */
#include "terminal/terminal_output.h"

#include "posix/write_all.h"

namespace selfdoc {
namespace {

constexpr char BEGIN_UPDATE[] = "\x1b[?2026h";
constexpr char END_UPDATE[] = "\x1b[?2026l";
static_assert(sizeof BEGIN_UPDATE - 1 == UPDATE_MARK && sizeof END_UPDATE - 1 == UPDATE_MARK);

}  // namespace

void TerminalOutput::beginUpdate() {
    updating_ = true;
    framing_ = false;
}

bool TerminalOutput::deliver(const char* bytes, size_t length) {
    return writeAll(fd_, bytes, length);
}

void TerminalOutput::bufferFull() {
    // An update this large is framed, from its first part on.
    const bool framed = updating_ && !framing_;
    if (framed) framing_ = true;
    sendGathered(framed ? BEGIN_UPDATE : nullptr);
}

bool TerminalOutput::send() {
    if (!updating_) return sendGathered();
    updating_ = false;
    // With no part framed earlier, 255 gathered bytes go out bare and 256 get both marks.
    const bool framed = !framing_ && gathered() >= SYNCHRONIZE_FROM;
    // A begin mark sent from bufferFull needs its end mark here, however few bytes are left.
    const bool ended = framing_ || framed;
    framing_ = false;
    return sendGathered(framed ? BEGIN_UPDATE : nullptr, ended ? END_UPDATE : nullptr);
}

}  // namespace selfdoc
