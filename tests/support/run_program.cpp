/*
 * Starts a program with fork and execvp, feeds its input and gathers both outputs in one poll
 * loop, so that neither side blocks on a full pipe. Then it reaps the program and turns its wait
 * status into the result. FifoFeeder does its writing on a thread instead, and joining that thread
 * is what makes its outcome readable.
 */
#include "support/run_program.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace selfdoc::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until `deadline` for poll, or -1 (wait on) without one.
int pollTimeout(const std::optional<Clock::time_point>& deadline) {
    if (!deadline) return -1;
    // Rounds down: with 0.4 ms left this gives 0, and poll returns at once.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Writing to a pipe or FIFO whose reader has gone fails with EPIPE instead
// of ending the test with SIGPIPE. Programs started later get the default
// back (an ignored signal would stay ignored across exec).
void ignoreBrokenPipes() { signal(SIGPIPE, SIG_IGN); }

}  // namespace

ProgramResult runProgram(const std::vector<std::string>& arguments, const std::string& directory) {
    return runProgram(arguments, ProgramOptions{directory, std::nullopt, 0});
}

ProgramResult runProgram(const std::vector<std::string>& arguments, const ProgramOptions& options) {
    ProgramResult result;
    int in[2] = {-1, -1};
    int out[2];
    int err[2];
    if (options.input) {
        ignoreBrokenPipes();
        if (pipe(in) != 0) return result;
    }
    if (pipe(out) != 0 || pipe(err) != 0) return result;
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        const int input = options.input ? in[0] : open("/dev/null", O_RDONLY);
        dup2(input, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        if (options.input) close(in[1]);
        // The folder changes before execvp, so a relative program path with a slash in it is
        // resolved from there. A failure of either shows as exit status 127.
        if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(127);
        std::vector<char*> argv;
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // While the parent held these writing ends, its reads would never see end of file.
    close(out[1]);
    close(err[1]);
    if (options.input) {
        close(in[0]);
        // Writes that would block wait for poll; a program that stops
        // reading must not stop the test.
        fcntl(in[1], F_SETFL, O_NONBLOCK);
    }
    // Fixed once, so output that keeps coming does not extend it.
    std::optional<Clock::time_point> deadline;
    if (options.timeoutSeconds > 0)
        deadline = Clock::now() + std::chrono::seconds(options.timeoutSeconds);

    // fds[0] is standard input (while there is input left), 1 and 2 the outputs.
    pollfd fds[3] = {
        {options.input ? in[1] : -1, POLLOUT, 0}, {out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    size_t written = 0;
    if (options.input && options.input->empty()) {
        close(fds[0].fd);
        fds[0].fd = -1;
    }
    int openOutputs = 2;
    char buffer[4096];
    // Runs until both outputs reach end of file, which is not the same as the program's exit: a
    // child that inherited them keeps the loop going.
    while (openOutputs > 0) {
        const int ready = poll(fds, 3, pollTimeout(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        if (ready == 0) {
            kill(pid, SIGKILL);
            result.timedOut = true;
            break;
        }
        // revents is also set when the reader has gone; the write then fails and the input is
        // closed. A write may take only part: after 65536 of 100000 bytes, the next round offers
        // the other 34464.
        if (fds[0].fd >= 0 && fds[0].revents != 0) {
            const std::string& input = *options.input;
            const ssize_t n = write(fds[0].fd, input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<size_t>(n);
            if (n < 0 || written == input.size()) {  // all given, or the reader has gone
                close(fds[0].fd);
                fds[0].fd = -1;
            }
        }
        for (int i = 1; i < 3; ++i) {
            // poll skips negative descriptors, so a closed stream stays in its slot as -1. A
            // hang-up also sets revents, and read then gives what is left before it returns 0.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 1 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --openOutputs;
            }
        }
    }
    // Done before waitpid: a program that closed its outputs but still reads its input gets end of
    // file here and can finish.
    for (const pollfd& fd : fds)
        if (fd.fd >= 0) close(fd.fd);
    int status = 0;
    waitpid(pid, &status, 0);
    // After a timeout's SIGKILL the status is -1 and killedBy is 9.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (WIFSIGNALED(status)) result.killedBy = WTERMSIG(status);
    return result;
}

// An LF ends a line rather than separating two: "a\n\nb\n" gives "a", "" and "b", and empty text
// gives no lines.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

FifoFeeder::FifoFeeder(const std::filesystem::path& path, std::string text, int timeoutSeconds) {
    // Made before the thread starts, so a reader can open the path once the constructor returns.
    if (mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("cannot make the FIFO " + path.string());
    ignoreBrokenPipes();
    writer_ = std::thread([this, path, text = std::move(text), timeoutSeconds] {
        // Opening without blocking fails (ENXIO) until a reader has opened it.
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
        int fd = -1;
        while ((fd = open(path.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
            if (errno != ENXIO || Clock::now() > deadline) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Blocking again, so that a full FIFO makes write wait for the reader instead of failing.
        fcntl(fd, F_SETFL, 0);
        size_t written = 0;
        while (written < text.size()) {
            const ssize_t n = write(fd, text.data() + written, text.size() - written);
            if (n <= 0) break;
            written += static_cast<size_t>(n);
        }
        close(fd);
        delivered_ = written == text.size();
    });
}

// A std::thread destroyed while still joinable ends the process, so the join happens here unless
// delivered() has done it.
FifoFeeder::~FifoFeeder() {
    if (writer_.joinable()) writer_.join();
}

bool FifoFeeder::delivered() {
    // The join comes before the read of delivered_, which the thread sets last. Later calls skip
    // it and return the same answer.
    if (writer_.joinable()) writer_.join();
    return delivered_;
}

}  // namespace selfdoc::testing
