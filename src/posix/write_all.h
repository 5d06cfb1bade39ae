// Writing a whole buffer to a file descriptor on a POSIX system, the one
// loop every hosted writer uses: the tool's output files, the write-out's
// files and printers, the terminal and standard output.
#pragma once

#include <stddef.h>

namespace selfdoc {

// Writes all `length` bytes, going on after a partial write, an interrupted
// one, or (on a descriptor that does not block) a full buffer, for which it
// waits until the descriptor takes bytes again. Answers false with errno set
// when a write fails (EIO when one takes no bytes). Async-signal-safe: it
// calls only write and poll.
bool writeAll(int fd, const void* bytes, size_t length);

}  // namespace selfdoc
