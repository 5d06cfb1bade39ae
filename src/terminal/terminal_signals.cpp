#include "terminal/terminal_signals.h"

#include <string.h>
#include <unistd.h>

#include "posix/fatal_signals.h"
#include "posix/write_all.h"

namespace selfdoc {
namespace {

// The signals of the terminal and the keyboard, which the viewer handles
// even where it was started with them ignored.
constexpr int TERMINAL_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

bool isTerminalSignal(int signal) {
    for (const int terminal : TERMINAL_SIGNALS)
        if (signal == terminal) return true;
    return false;
}

// Noted: the job control and resize signals, and every signal sent to end
// the program, which ends it only once the terminal is restored.
bool isNoted(int signal) {
    if (signal == SIGTSTP || signal == SIGWINCH || signal == SIGCONT) return true;
    return endsProcessByDefault(signal) && !reportsAFault(signal);
}

volatile sig_atomic_t terminationSignal = 0;
volatile sig_atomic_t suspendRequested = 0;
volatile sig_atomic_t repaintRequested = 0;
volatile sig_atomic_t continueRequested = 0;

// The actions the signals had before installTerminalSignals, for those it
// gave a handler.
struct sigaction previousActions[NSIG];
bool installed[NSIG];

// What the crash handler writes and sets. It reads the copy only while
// crashArmed is set, and arming clears the flag while it copies.
char crashBytes[256];
CrashRestore crashRestore{};
volatile sig_atomic_t crashArmed = 0;

void noteSignal(int signal) {
    switch (signal) {
        case SIGTSTP:
            suspendRequested = 1;
            break;
        case SIGWINCH:
            repaintRequested = 1;
            break;
        case SIGCONT:
            continueRequested = 1;
            break;
        default:
            terminationSignal = signal;
            break;
    }
}

void crashHandler(int signal) {
    if (crashArmed) {
        crashArmed = 0;
        const CrashRestore& restore = crashRestore;
        if (restore.output >= 0 && restore.length > 0)
            writeAll(restore.output, restore.bytes, restore.length);
        if (restore.separateOutput) tcsetattr(restore.output, TCSADRAIN, &restore.outputModes);
        // Keys it was sent and did not read go with it, as after Quit.
        if (restore.input >= 0) tcsetattr(restore.input, TCSAFLUSH, &restore.inputModes);
    }
    // Hand the signal on to whatever handled it before (the default action,
    // or a sanitizer's report): a fault happens again on return, a sent
    // signal is raised again.
    if (installed[signal]) sigaction(signal, &previousActions[signal], nullptr);
    raise(signal);
}

struct sigaction actionOf(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a noted signal ends the wait
    return action;
}

}  // namespace

void installTerminalSignals() {
    const struct sigaction noting = actionOf(noteSignal);
    const struct sigaction crash = actionOf(crashHandler);
    for (int signal = 1; signal < signalLimit(); ++signal) {
        installed[signal] = false;
        const bool fault = reportsAFault(signal);
        if (!fault && !isNoted(signal)) continue;
        if (sigaction(signal, nullptr, &previousActions[signal]) != 0) continue;
        // A signal the program was started with ignored ends nothing.
        if (previousActions[signal].sa_handler == SIG_IGN && !fault && !isTerminalSignal(signal) &&
            endsProcessByDefault(signal))
            continue;
        installed[signal] = sigaction(signal, fault ? &crash : &noting, nullptr) == 0;
    }
}

void removeTerminalSignals() {
    for (int signal = 1; signal < signalLimit(); ++signal) {
        if (installed[signal]) sigaction(signal, &previousActions[signal], nullptr);
        installed[signal] = false;
    }
}

int pendingTerminationSignal() { return terminationSignal; }

bool takeSuspendRequest() {
    if (!suspendRequested) return false;
    suspendRequested = 0;
    return true;
}

bool takeRepaintRequest() {
    if (!repaintRequested) return false;
    repaintRequested = 0;
    return true;
}

bool takeContinueRequest() {
    if (!continueRequested) return false;
    continueRequested = 0;
    return true;
}

void discardContinueRequest() {
    sigset_t pending;
    sigemptyset(&pending);
    if (sigpending(&pending) == 0 && sigismember(&pending, SIGCONT)) {
        // Taken while blocked, so its handler does not run for it.
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, SIGCONT);
        const timespec now{0, 0};
        sigtimedwait(&only, nullptr, &now);
    }
    continueRequested = 0;
}

void endBySignal(int signal) {
    removeTerminalSignals();
    const struct sigaction byDefault = actionOf(SIG_DFL);
    sigaction(signal, &byDefault, nullptr);
    raise(signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    _exit(128 + signal);  // not reached: the signal ends the program
}

void stopUntilContinued() {
    signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
    // Stopped until SIGCONT; the pending SIGTSTP is taken when the mask
    // opens, so open it for a moment, and SIGCONT's with it to note the
    // continue there.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigaddset(&stop, SIGCONT);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    sigprocmask(SIG_BLOCK, &stop, nullptr);
    // Only SIGTSTP's handler was given up. The others stay, and so do the
    // actions saved at install, which removeTerminalSignals and the crash
    // handler hand back to.
    const struct sigaction noting = actionOf(noteSignal);
    sigaction(SIGTSTP, &noting, nullptr);
}

void armCrashRestore(const CrashRestore& restore) {
    crashArmed = 0;
    crashRestore = restore;
    const size_t length = restore.length <= sizeof crashBytes ? restore.length : 0;
    memcpy(crashBytes, restore.bytes, length);
    crashRestore.bytes = crashBytes;
    crashRestore.length = length;
    crashArmed = 1;
}

void disarmCrashRestore() { crashArmed = 0; }

SignalBlock::SignalBlock() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal = 1; signal < signalLimit(); ++signal)
        if (isNoted(signal)) sigaddset(&set, signal);
    sigprocmask(SIG_BLOCK, &set, &previous_);
}

SignalBlock::~SignalBlock() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace selfdoc
