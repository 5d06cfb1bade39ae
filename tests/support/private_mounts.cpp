/*
 * Runs scripts and commands under the unshare program, so that what they mount stays in a
 * namespace of their own. Both runners build a command line and hand it to runProgram, and both
 * ways in are probed with a real mount, since only trying shows whether this machine allows it.
 */
#include "support/private_mounts.h"

#include <unistd.h>

namespace selfdoc::testing {

// In sh, && and || bind equally from left to right, so a failure anywhere in a chain reaches its
// exit 97. The tmpfs comes first because the nodes and links must land in it.
const char PRIVATE_DEV[] =
    "mount -t tmpfs -o mode=755 selfdoc-dev /dev || exit 97\n"
    "mknod -m 666 /dev/null c 1 3 && mknod -m 666 /dev/zero c 1 5 &&\n"
    "mknod -m 666 /dev/full c 1 7 && mknod -m 666 /dev/urandom c 1 9 || exit 97\n"
    "ln -s /proc/self/fd /dev/fd && ln -s /proc/self/fd/0 /dev/stdin &&\n"
    "ln -s /proc/self/fd/1 /dev/stdout && ln -s /proc/self/fd/2 /dev/stderr || exit 97\n";

ProgramResult runInPrivateMounts(const std::string& script,
                                 const std::vector<std::string>& arguments, int timeoutSeconds) {
    // Private propagation: no mount made inside reaches the machine's.
    std::vector<std::string> command = {"unshare", "--mount", "--propagation", "private",
                                        "sh",      "-c",      script,          "sh"};
    // The "sh" after the script is its $0, so the first of these becomes $1.
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runProgram(command, ProgramOptions{"", std::nullopt, timeoutSeconds});
}

std::optional<ProgramResult> runWithoutProc(const std::vector<std::string>& command,
                                            const std::string& directory) {
    const std::string hideProc = "mount -t tmpfs none /proc";
    if (runProgram({"unshare", "-rm", "sh", "-c", hideProc}).status != 0) return std::nullopt;
    // The command's first word arrives as $0 and the others as "$@", so the shell never splits or
    // expands them. exec makes the exit status the command's own.
    std::vector<std::string> arguments = {"unshare", "-rm", "sh", "-c",
                                          hideProc + " && exec \"$0\" \"$@\""};
    arguments.insert(arguments.end(), command.begin(), command.end());
    return runProgram(arguments, ProgramOptions{directory, {}, 30});
}

const std::string& privateMountsUnavailable() {
    // Probed once per process, on the first call.
    static const std::string reason = [] {
        if (geteuid() != 0) return std::string("a private mount namespace needs root");
        const ProgramResult probe = runInPrivateMounts(
            "mount -t tmpfs selfdoc-probe /mnt && mknod /mnt/null c 1 3 && echo ok", {}, 30);
        if (probe.status != 0 || probe.out != "ok\n")
            return "cannot mount in a private mount namespace here (unshare --mount): " + probe.err;
        return std::string();
    }();
    return reason;
}

}  // namespace selfdoc::testing
