// Cases that need root run in a private mount namespace: what they mount
// there (a /dev of their own with its own device nodes, a small or a
// read-only file system) is seen only by the one shell the case runs and
// goes with it. The machine's own mounts and devices are never touched.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace selfdoc::testing {

// Empty when this process may run cases in a private mount namespace;
// else why it may not, for the test to print as it skips.
const std::string& privateMountsUnavailable();

// Runs `script` with sh as root in a private mount namespace, with
// `arguments` as its $1, $2 and so on.
ProgramResult runInPrivateMounts(const std::string& script,
                                 const std::vector<std::string>& arguments,
                                 int timeoutSeconds = 120);

// Runs `command` where /proc is an empty folder (a chroot or container
// without it), in a user and mount namespace of its own, in `directory`
// (the caller's when empty); nothing when this machine gives no such
// namespace. Needs no root.
std::optional<ProgramResult> runWithoutProc(const std::vector<std::string>& command,
                                            const std::string& directory);

// Shell commands that put a fresh /dev over the namespace's /dev: null,
// zero, full and urandom made anew as device nodes, and stdin, stdout,
// stderr and fd as links into /proc/self/fd.
extern const char PRIVATE_DEV[];

}  // namespace selfdoc::testing
