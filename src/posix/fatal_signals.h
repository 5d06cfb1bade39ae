// Which signals end a process when it leaves them their default action:
// the ones a program must catch to put back what it changed (the terminal's
// modes, a half-written temporary file) before it ends.
#pragma once

namespace selfdoc {

// True for a signal a handler may catch whose default action ends the
// process (with or without a core dump): SIGINT, SIGTERM, SIGUSR1, SIGPIPE,
// SIGXFSZ, the real-time signals and the rest. False for SIGKILL and
// SIGSTOP, which no handler sees, for the signals that stop, continue or
// are ignored by default, and for numbers that are no signal.
bool endsProcessByDefault(int signal);

// True for the signals that report a fault of the program itself, which a
// handler cannot go on from: SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
// SIGTRAP and SIGSYS. They end the process by default too.
bool reportsAFault(int signal);

// One more than the highest signal number.
int signalLimit();

}  // namespace selfdoc
