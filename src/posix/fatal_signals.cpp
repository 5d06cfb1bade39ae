#include "posix/fatal_signals.h"

#include <signal.h>

namespace selfdoc {

int signalLimit() { return NSIG; }

bool reportsAFault(int signal) {
    switch (signal) {
        case SIGSEGV:
        case SIGBUS:
        case SIGFPE:
        case SIGILL:
        case SIGABRT:
        case SIGTRAP:
        case SIGSYS:
            return true;
        default:
            return false;
    }
}

bool endsProcessByDefault(int signal) {
    if (signal <= 0 || signal >= NSIG) return false;
    switch (signal) {
        case SIGKILL:
        case SIGSTOP:
        // Stopped, continued or ignored by default.
        case SIGTSTP:
        case SIGTTIN:
        case SIGTTOU:
        case SIGCONT:
        case SIGCHLD:
        case SIGURG:
        case SIGWINCH:
#ifdef SIGINFO
        case SIGINFO:
#endif
            return false;
        default:
            // Every other signal, the real-time ones included, ends the
            // process by default.
            return true;
    }
}

}  // namespace selfdoc
