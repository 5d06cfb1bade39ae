// Runs a program with arguments, without a shell, and collects its output.
#pragma once

#include <string>
#include <vector>

namespace selfdoc::testing {

struct ProgramResult {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs `arguments[0]` with the rest as its arguments, in `directory` when
// given, with standard input from /dev/null.
ProgramResult runProgram(const std::vector<std::string>& arguments,
                         const std::string& directory = "");

// The lines of a program's output, without their LF line ends.
std::vector<std::string> splitLines(const std::string& text);

}  // namespace selfdoc::testing
