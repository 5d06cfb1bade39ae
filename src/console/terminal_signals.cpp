#include "console/terminal_signals.h"

#include <string.h>
#include <unistd.h>

#include "posix/write_all.h"

namespace selfdoc {
namespace {

constexpr int NOTED_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGWINCH, SIGCONT};
constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t NOTED_COUNT = sizeof NOTED_SIGNALS / sizeof NOTED_SIGNALS[0];
constexpr size_t CRASH_COUNT = sizeof CRASH_SIGNALS / sizeof CRASH_SIGNALS[0];

volatile sig_atomic_t terminationSignal = 0;
volatile sig_atomic_t suspendRequested = 0;
volatile sig_atomic_t repaintRequested = 0;

struct sigaction previousNotedActions[NOTED_COUNT];
struct sigaction previousCrashActions[CRASH_COUNT];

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
        case SIGCONT:
            repaintRequested = 1;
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
        if (restore.input >= 0) tcsetattr(restore.input, TCSADRAIN, &restore.inputModes);
    }
    // Hand the signal on to whatever handled it before (the default action,
    // or a sanitizer's report): a fault happens again on return, a sent
    // signal is raised again.
    for (size_t i = 0; i < CRASH_COUNT; ++i)
        if (CRASH_SIGNALS[i] == signal) sigaction(signal, &previousCrashActions[i], nullptr);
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
    for (size_t i = 0; i < NOTED_COUNT; ++i)
        sigaction(NOTED_SIGNALS[i], &noting, &previousNotedActions[i]);
    const struct sigaction crash = actionOf(crashHandler);
    for (size_t i = 0; i < CRASH_COUNT; ++i)
        sigaction(CRASH_SIGNALS[i], &crash, &previousCrashActions[i]);
}

void removeTerminalSignals() {
    for (size_t i = 0; i < NOTED_COUNT; ++i)
        sigaction(NOTED_SIGNALS[i], &previousNotedActions[i], nullptr);
    for (size_t i = 0; i < CRASH_COUNT; ++i)
        sigaction(CRASH_SIGNALS[i], &previousCrashActions[i], nullptr);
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
    // opens, so open it for a moment.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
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
    for (const int signal : NOTED_SIGNALS) sigaddset(&set, signal);
    sigprocmask(SIG_BLOCK, &set, &previous_);
}

SignalBlock::~SignalBlock() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace selfdoc
