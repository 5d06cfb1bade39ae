// Writing a program the tool makes: never half a file under its name, and
// never anything but a file.
#pragma once

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

namespace selfdoc {

// Why `path` cannot take a program, or nothing: it names a folder, a
// device, a pipe or a socket (which a rename would replace), a symbolic
// link to nothing or a loop of them, a file made read-only or one the
// process may not write (which a rename in a folder open to all would
// replace all the same), it ends with a slash, or its file name is longer
// than its folder allows.
std::optional<std::string> outputProblem(const std::string& path);

// Writes `bytes` to a temporary file in `path`'s folder, then renames it
// over `path` (over the file it reaches, when `path` is a symbolic link,
// which stays). The old file at `path`, if any, stays whole until the
// rename; on failure, and when a signal ends the program meanwhile,
// nothing is left behind, and `error` says why. The file keeps the
// permission bits of the one it replaces and, where the process may, its
// owner and group; a new file gets the umask's. `executable` adds the run
// bits wherever read permission is given.
bool replaceFile(const std::string& path, const std::vector<uint8_t>& bytes, bool executable,
                 std::string& error);

// True when both names reach the same existing file.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace selfdoc
