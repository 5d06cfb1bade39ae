#include "authoring/output_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "posix/fatal_signals.h"
#include "posix/file_replacement.h"
#include "posix/write_all.h"

namespace selfdoc {
namespace {

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The temporary file while it exists, for the signal handler to remove:
// a signal that ends the program must not leave it behind.
char pendingTemporary[PATH_MAX];
volatile sig_atomic_t temporaryPending = 0;
struct sigaction previousActions[NSIG];
bool caught[NSIG];

void removeTemporaryAndEnd(int signal) {
    if (temporaryPending) unlink(pendingTemporary);
    temporaryPending = 0;
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, nullptr);
    // Blocked until the handler returns; then the default action ends the
    // program by this signal, as the parent expects.
    raise(signal);
}

// The signals sent to end a program (faults of its own are left to their
// handlers): blocked while the temporary file comes and goes.
sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal = 1; signal < signalLimit(); ++signal)
        if (endsProcessByDefault(signal) && !reportsAFault(signal)) sigaddset(&set, signal);
    return set;
}

// Catches the ending signals for the life of the temporary file, except
// those the program was told to ignore, which end nothing.
void catchEndingSignals(const sigset_t& set) {
    struct sigaction removing {};
    removing.sa_handler = removeTemporaryAndEnd;
    sigfillset(&removing.sa_mask);
    for (int signal = 1; signal < signalLimit(); ++signal) {
        caught[signal] = false;
        if (sigismember(&set, signal) != 1) continue;
        if (sigaction(signal, nullptr, &previousActions[signal]) != 0) continue;
        if (previousActions[signal].sa_handler == SIG_IGN) continue;
        caught[signal] = sigaction(signal, &removing, nullptr) == 0;
    }
}

void releaseEndingSignals() {
    for (int signal = 1; signal < signalLimit(); ++signal)
        if (caught[signal]) sigaction(signal, &previousActions[signal], nullptr);
}

// Makes the temporary file beside `path` with the ending signals caught;
// answers its descriptor, or -1 with errno set.
int createGuardedTemporary(const std::string& path, const sigset_t& ending) {
    sigset_t before;
    sigprocmask(SIG_BLOCK, &ending, &before);
    const int fd = createTemporaryBeside(path.c_str(), pendingTemporary, sizeof pendingTemporary);
    const int error = errno;
    if (fd >= 0) {
        catchEndingSignals(ending);
        temporaryPending = 1;
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return fd;
}

// Renames the temporary file over `path` when `keep`, else removes it;
// then gives the signals back their actions. Answers whether the rename
// succeeded.
bool settleTemporary(const std::string& path, bool keep, const sigset_t& ending) {
    sigset_t before;
    sigprocmask(SIG_BLOCK, &ending, &before);
    bool renamed = false;
    int error = 0;
    if (keep) {
        renamed = rename(pendingTemporary, path.c_str()) == 0;
        error = errno;
    }
    if (!renamed) unlink(pendingTemporary);
    temporaryPending = 0;
    releaseEndingSignals();
    sigprocmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return renamed;
}

}  // namespace

std::optional<std::string> outputProblem(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        if (S_ISREG(info.st_mode)) {
            switch (replaceable(path.c_str(), info)) {
                case Replaceable::readOnly:
                    return "OUTPUT " + path +
                           " is read-only; make it writable or remove it to write it anew";
                case Replaceable::denied:
                    return "OUTPUT " + path + " cannot be written: " + strerror(errno);
                case Replaceable::yes:
                    break;
            }
            return std::nullopt;
        }
        if (S_ISDIR(info.st_mode)) {
            std::string folder = path;
            while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
            return "OUTPUT " + path + " is a folder; name the file to write in it, as " +
                   (folder == "/" ? "" : folder) + "/NAME";
        }
        const char* kind = S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "a device"
                           : S_ISFIFO(info.st_mode)                       ? "a pipe"
                           : S_ISSOCK(info.st_mode)                       ? "a socket"
                                                                          : "no regular file";
        return "OUTPUT " + path + " is " + kind + ", not a file; name a file to write";
    }
    const bool loop = errno == ELOOP;
    struct stat link {};
    const bool linked = lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    if (loop)
        return "OUTPUT " + path + (linked ? " is" : " passes through") +
               " a loop of symbolic links, which reaches no file; name a file to write";
    if (linked) return "OUTPUT " + path + " is a symbolic link to nothing; name a file to write";
    if (!path.empty() && path.back() == '/')
        return "OUTPUT " + path + " ends with '/'; name a file to write, not a folder";
    const size_t slash = path.find_last_of('/');
    const size_t nameLength = path.size() - (slash == std::string::npos ? 0 : slash + 1);
    const long longest = longestNameBeside(path.c_str());
    if (static_cast<long>(nameLength) > longest)
        return "the file name of OUTPUT is " + std::to_string(nameLength) +
               " bytes long; a name in " + folderOf(path) + " may have at most " +
               std::to_string(longest);
    return std::nullopt;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    if (stat(a.c_str(), &first) != 0 || stat(b.c_str(), &second) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool replaceFile(const std::string& path, const std::vector<uint8_t>& bytes, bool executable,
                 std::string& error) {
    if (const std::optional<std::string> problem = outputProblem(path)) {
        error = *problem;
        return false;
    }
    // Through a symbolic link the file it reaches is replaced, and the
    // link stays: a rename over the link would put the program in its
    // place (over /dev/stdout, say) and leave the file as it was.
    std::string target = path;
    struct stat old {};
    if (lstat(path.c_str(), &old) == 0 && S_ISLNK(old.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved) == nullptr || stat(resolved, &old) != 0) {
            error = "cannot follow the link " + path + ": " + strerror(errno);
            return false;
        }
        target = resolved;
    }
    const bool replacing = lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);

    const sigset_t ending = endingSignals();
    const int fd = createGuardedTemporary(target, ending);
    if (fd < 0) {
        error = "cannot create a file in " + folderOf(target) + ": " + strerror(errno);
        return false;
    }
    bool ownerKept = true;
    bool ok = writeAll(fd, bytes.data(), bytes.size()) &&
              adoptAttributes(fd, replacing ? &old : nullptr, executable, ownerKept) &&
              fsync(fd) == 0;
    if (!ok) error = "cannot write " + path + ": " + strerror(errno);
    if (close(fd) != 0 && ok) {
        ok = false;
        error = "cannot write " + path + ": " + strerror(errno);
    }
    if (!settleTemporary(target, ok, ending) && ok) {
        ok = false;
        error = "cannot replace " + path + ": " + strerror(errno);
    }
    return ok;
}

}  // namespace selfdoc
