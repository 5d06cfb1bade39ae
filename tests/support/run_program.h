// Runs a program with arguments, without a shell, and collects its output.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace selfdoc::testing {

struct ProgramResult {
    int status = -1;   // exit status, or -1 when it did not exit normally
    int killedBy = 0;  // the signal that ended it, when one did
    std::string out;
    std::string err;
    bool timedOut = false;  // killed when its time ran out
};

struct ProgramOptions {
    std::string directory;             // its working directory; the caller's when empty
    std::optional<std::string> input;  // its standard input, through a pipe; /dev/null when none
    int timeoutSeconds = 0;            // killed (and timedOut set) after this long; 0: no limit
};

// Runs `arguments[0]` with the rest as its arguments, in `directory` when
// given, with standard input from /dev/null.
ProgramResult runProgram(const std::vector<std::string>& arguments,
                         const std::string& directory = "");
ProgramResult runProgram(const std::vector<std::string>& arguments, const ProgramOptions& options);

// The lines of a program's output, without their LF line ends.
std::vector<std::string> splitLines(const std::string& text);

// A FIFO at `path` that a thread writes `text` into, once, as soon as a
// reader opens it; the writer gives up after `timeoutSeconds` without a
// reader, so that a test never waits for it forever.
class FifoFeeder {
public:
    FifoFeeder(const std::filesystem::path& path, std::string text, int timeoutSeconds);
    ~FifoFeeder();
    FifoFeeder(const FifoFeeder&) = delete;
    FifoFeeder& operator=(const FifoFeeder&) = delete;

    // Waits for the writer; true when a reader took the whole text.
    bool delivered();

private:
    std::thread writer_;
    bool delivered_ = false;
};

}  // namespace selfdoc::testing
