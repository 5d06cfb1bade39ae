#include "posix/print_spooler.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "posix/error_text.h"

namespace selfdoc {
namespace {

constexpr char NO_SPOOLER[] = "no print spooler (lp) is available";
constexpr char NO_ANSWER[] = "the print spooler did not answer";
// How long a spooler that was asked to end may take before it is killed.
constexpr long ENDING_GRACE_MS = 1000;

long nowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int msLeft(long deadline) {
    const long left = deadline - nowMs();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Runs a program found on PATH, without a shell, with the given descriptors
// as its standard input and output (standard error goes nowhere). `argv`
// ends with a null pointer. -1, with errno set, when it cannot be started:
// the child reports a failed exec through a pipe that the exec closes.
pid_t spawn(const char* const* argv, int input, int output) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return -1;
    // _Fork, not fork: the child only sets descriptors and execs, so the
    // at-fork handlers and thread locks fork takes care of (musl's pull its
    // thread machinery into the static viewer) are nothing to it.
    const pid_t pid = _Fork();
    if (pid == 0) {
        const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
        int error = 0;
        if (dup2(input, 0) < 0 || dup2(output, 1) < 0 || nowhere < 0 || dup2(nowhere, 2) < 0) {
            error = errno;
        } else {
            // execvp takes the arguments as char* const* for C's sake; it
            // does not change them.
            execvp(argv[0], const_cast<char* const*>(argv));
            error = errno;
        }
        while (write(report[1], &error, sizeof error) < 0 && errno == EINTR) {
        }
        _exit(127);
    }
    const int forkError = errno;
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        errno = forkError;
        return -1;
    }
    int error = 0;
    ssize_t got;
    while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (got == static_cast<ssize_t>(sizeof error)) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        errno = error;
        return -1;
    }
    return pid;
}

enum class Ending { succeeded, failed, timedOut };

// Waits for `pid` until `deadline`; past it, asks it to end and then kills
// it, so that it never outlives the wait.
Ending waitUntil(pid_t pid, long deadline) {
    int status = 0;
    bool timedOut = false;
    for (;;) {
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) break;
        if (ended < 0 && errno != EINTR) return Ending::failed;
        if (msLeft(deadline) == 0) {
            if (!timedOut) {
                timedOut = true;
                kill(pid, SIGTERM);
                deadline = nowMs() + ENDING_GRACE_MS;
                continue;
            }
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        const timespec pause{0, 10 * 1000000L};
        nanosleep(&pause, nullptr);
    }
    if (timedOut) return Ending::timedOut;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Ending::succeeded : Ending::failed;
}

// The second of the destinations `lpstat -e` lists, one a line, into
// `name` (cut to its size), and how many it lists. Answers nothing, or
// why the list could not be had.
const char* secondDestination(char* name, size_t size, int& count, long deadline) {
    count = 0;
    name[0] = 0;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return errorText(errno);
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    static const char* const LPSTAT[] = {"lpstat", "-e", nullptr};
    const pid_t pid = spawn(LPSTAT, nothing, pipeEnds[1]);
    close(nothing);
    close(pipeEnds[1]);
    if (pid < 0) {
        close(pipeEnds[0]);
        return NO_SPOOLER;
    }
    // Read to the end, so that lpstat never blocks on a full pipe, but
    // not past the deadline.
    size_t length = 0;  // of the line read so far
    char buffer[512];
    for (;;) {
        pollfd wait{pipeEnds[0], POLLIN, 0};
        const int ready = poll(&wait, 1, msLeft(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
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
    switch (waitUntil(pid, deadline)) {
        case Ending::succeeded:
            return nullptr;
        case Ending::timedOut:
            return NO_ANSWER;
        case Ending::failed:
            return NO_SPOOLER;
    }
    return NO_SPOOLER;
}

}  // namespace

PrintJob::~PrintJob() {
    if (active()) finish();
}

const char* PrintJob::start(int printer) {
    if (active()) return errorText(EBUSY);
    deadline_ = nowMs() + TIME_LIMIT_MS;
    // CUPS names a destination in at most 127 bytes.
    char destination[128];
    const char* command[] = {"lp", "-s", nullptr, nullptr, nullptr};
    if (printer == 2) {
        int destinations = 0;
        if (const char* problem =
                secondDestination(destination, sizeof destination, destinations, deadline_))
            return problem;
        if (destinations < 2) return "the system has no second printer for LPT2";
        command[2] = "-d";
        command[3] = destination;
    }
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return errorText(errno);
    const int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t pid = spawn(command, pipeEnds[0], nothing);
    close(nothing);
    close(pipeEnds[0]);
    if (pid < 0) {
        close(pipeEnds[1]);
        return NO_SPOOLER;
    }
    // Writes never block: a spooler that stops reading meets the deadline.
    fcntl(pipeEnds[1], F_SETFL, fcntl(pipeEnds[1], F_GETFL) | O_NONBLOCK);
    spooler_ = pid;
    input_ = pipeEnds[1];
    return nullptr;
}

const char* PrintJob::write(const uint8_t* bytes, size_t length) {
    size_t written = 0;
    while (written < length) {
        const ssize_t n = ::write(input_, bytes + written, length - written);
        if (n > 0) {
            written += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd wait{input_, POLLOUT, 0};
            const int ready = poll(&wait, 1, msLeft(deadline_));
            if (ready == 0) return NO_ANSWER;
            if (ready < 0 && errno != EINTR) return errorText(errno);
            continue;
        }
        return errorText(n == 0 ? EIO : errno);
    }
    return nullptr;
}

const char* PrintJob::finish() {
    const bool closed = close(input_) == 0;
    const int closeError = errno;
    input_ = -1;
    const Ending ending = waitUntil(spooler_, deadline_);
    spooler_ = -1;
    if (ending == Ending::timedOut) return NO_ANSWER;
    if (!closed) return errorText(closeError);
    if (ending == Ending::failed) return "the print spooler refused the text";
    return nullptr;
}

}  // namespace selfdoc
