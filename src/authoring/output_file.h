// Writing a program the tool makes: never half a file under its name.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace selfdoc {

// Writes `bytes` to a temporary file in `path`'s folder, then renames it
// over `path`. The old file at `path`, if any, stays whole until the
// rename; on failure nothing is left behind and `error` says why.
// `executable` sets the run bits (as far as the umask allows).
bool replaceFile(const std::string& path, const std::vector<uint8_t>& bytes, bool executable,
                 std::string& error);

// True when both names reach the same existing file.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace selfdoc
