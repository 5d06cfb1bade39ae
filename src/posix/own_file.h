// Finding the running program's own file, with or without /proc: the front
// program runs its tool from beside its file, and the tool finds its stubs
// beside its own.
#pragma once

#include <stddef.h>

namespace selfdoc {

// Writes the path of this program's file into `path` (of `size` bytes):
// as /proc gives it, or else by the path it was started by, which the
// kernel keeps for it (AT_EXECFN; a name without a slash is in the folder
// it was started in), or `argv0` (which may be null) when that is a path,
// its links followed: what lies beside the file is looked for there, not
// beside a link to it. False, with `error` set to why /proc did not
// answer, when none of them names a file.
bool findOwnFile(const char* argv0, char* path, size_t size, int& error);

}  // namespace selfdoc
