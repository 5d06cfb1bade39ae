#include "console/posix_files.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "posix/write_all.h"

extern char** environ;

namespace selfdoc {
namespace {

constexpr char NO_SPOOLER[] = "no print spooler (lp) is available";

bool equalsIgnoringCase(const char* a, const char* b) {
    for (; *a != 0 && *b != 0; ++a, ++b) {
        const char x = (*a >= 'a' && *a <= 'z') ? static_cast<char>(*a - 32) : *a;
        if (x != *b) return false;
    }
    return *a == 0 && *b == 0;
}

// Runs a program found on PATH, without a shell, with the given descriptors
// as its standard input and output (standard error goes nowhere). `argv`
// ends with a null pointer.
pid_t spawn(const char* const* argv, int input, int output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, 0);
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawnp takes the arguments as char* const* for C's sake; it
    // does not change them.
    const int error =
        posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return pid;
}

bool waitSucceeded(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The second of the destinations `lpstat -e` lists, one a line, into
// `name` (cut to its size), and how many it lists. False when lpstat
// cannot be run or fails.
bool secondDestination(char* name, size_t size, int& count) {
    count = 0;
    name[0] = 0;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    static const char* const LPSTAT[] = {"lpstat", "-e", nullptr};
    const pid_t pid = spawn(LPSTAT, nothing, pipeEnds[1]);
    close(nothing);
    close(pipeEnds[1]);
    if (pid < 0) {
        close(pipeEnds[0]);
        return false;
    }
    // Read to the end, so that lpstat never blocks on a full pipe.
    size_t length = 0;  // of the line read so far
    char buffer[512];
    for (;;) {
        const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] == '\n') {
                if (length > 0) ++count;
                length = 0;
                continue;
            }
            if (count == 1 && length + 1 < size) {
                name[length] = buffer[i];
                name[length + 1] = 0;
            }
            ++length;
        }
    }
    if (length > 0) ++count;  // a last line without its LF
    close(pipeEnds[0]);
    return waitSucceeded(pid);
}

}  // namespace

int printerNumber(const char* name) {
    size_t length = strlen(name);
    if (length > 0 && name[length - 1] == ':') --length;
    if (length != 4) return 0;
    char plain[5] = {name[0], name[1], name[2], name[3], 0};
    if (equalsIgnoringCase(plain, "LPT1")) return 1;
    if (equalsIgnoringCase(plain, "LPT2")) return 2;
    return 0;
}

PosixFiles::~PosixFiles() {
    if (printerHandle_ >= 0) closeFile(static_cast<FileHandle>(printerHandle_));
}

void PosixFiles::fail(int error) { fail(strerror(error)); }
void PosixFiles::fail(const char* reason) { snprintf(lastError_, sizeof lastError_, "%s", reason); }

FileHandle PosixFiles::openPrinter(int printer) {
    if (printerHandle_ >= 0) {
        fail(EBUSY);
        return NO_FILE;
    }
    // CUPS names a destination in at most 127 bytes.
    char destination[128];
    const char* command[] = {"lp", "-s", nullptr, nullptr, nullptr};
    if (printer == 2) {
        int destinations = 0;
        if (!secondDestination(destination, sizeof destination, destinations)) {
            fail(NO_SPOOLER);
            return NO_FILE;
        }
        if (destinations < 2) {
            fail("the system has no second printer for LPT2");
            return NO_FILE;
        }
        command[2] = "-d";
        command[3] = destination;
    }
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        fail(errno);
        return NO_FILE;
    }
    const int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t pid = spawn(command, pipeEnds[0], nothing);
    close(nothing);
    close(pipeEnds[0]);
    if (pid < 0) {
        close(pipeEnds[1]);
        fail(NO_SPOOLER);
        return NO_FILE;
    }
    printerProcess_ = pid;
    printerHandle_ = pipeEnds[1];
    return static_cast<FileHandle>(printerHandle_);
}

FileHandle PosixFiles::createFile(const char* name) {
    if (const int printer = printerNumber(name)) return openPrinter(printer);
    const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        fail(errno);
        return NO_FILE;
    }
    return static_cast<FileHandle>(fd);
}

FileHandle PosixFiles::openFile(const char* name) {
    // A printer that could not be reached by create cannot be opened either.
    if (printerNumber(name) != 0) return NO_FILE;
    const int fd = open(name, O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        fail(errno);
        return NO_FILE;
    }
    return static_cast<FileHandle>(fd);
}

bool PosixFiles::writeFile(FileHandle handle, const uint8_t* bytes, uint16_t length) {
    // A spooler that quits early must not kill the viewer with SIGPIPE.
    struct sigaction ignore{}, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    const bool ok = writeAll(handle, bytes, length);
    if (!ok) fail(errno);
    sigaction(SIGPIPE, &previous, nullptr);
    return ok;
}

bool PosixFiles::closeFile(FileHandle handle) {
    const bool ok = close(handle) == 0;
    if (!ok) fail(errno);
    if (handle != printerHandle_) return ok;
    printerHandle_ = -1;
    const pid_t pid = printerProcess_;
    printerProcess_ = -1;
    if (!waitSucceeded(pid)) {
        if (ok) fail("the print spooler refused the text");
        return false;
    }
    return ok;
}

}  // namespace selfdoc
