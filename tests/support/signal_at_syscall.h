// Sends a program a signal at an exact point of its run: when it enters a
// given system call for the first time (say, the fsync before a rename).
// The program runs under ptrace, which stops it at each system call; the
// signal is sent as it enters the one named, and arrives as that call
// returns. A test can so interrupt a program between two steps that take
// microseconds, every time.
#pragma once

#include <string>
#include <vector>

namespace selfdoc::testing {

struct SignalledRun {
    std::string problem;  // why the program could not be traced; empty when it was
    bool sent = false;    // the program reached the system call and got the signal
    int exitStatus = -1;  // its exit status when it exited
    int endSignal = 0;    // the signal that ended it, when one did
    std::string err;      // its standard error
};

// Runs `arguments` (standard input and output /dev/null) and sends `signal`
// when it first enters system call `syscallNumber` (SYS_fsync and the like).
SignalledRun runSignalledAtSyscall(const std::vector<std::string>& arguments, long syscallNumber,
                                   int signal);

}  // namespace selfdoc::testing
