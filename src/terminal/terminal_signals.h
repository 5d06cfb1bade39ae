// The signal plumbing of the terminal console. The handlers only note what
// came; the console acts on it between updates. The noted signals stay
// blocked while the console works and open only while it waits for a key,
// so that no update is cut in two. A crash signal restores the terminal
// from bytes and modes armed beforehand, with async-signal-safe calls only.
#pragma once

#include <signal.h>
#include <stddef.h>
#include <termios.h>

namespace selfdoc {

// Notes SIGTSTP, SIGWINCH, SIGCONT and every signal sent to end the
// program (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGPIPE, SIGALRM, the
// real-time signals and the rest whose default action ends it; those it
// was started with ignored stay ignored, except the first four), and
// catches the crash signals; keeps the actions they had before.
void installTerminalSignals();
// Gives every signal back the action it had before installTerminalSignals.
void removeTerminalSignals();

// A termination signal that came and has not been acted on, or 0.
int pendingTerminationSignal();
// Whether Ctrl+Z (SIGTSTP) came since the last call; clears the note.
bool takeSuspendRequest();
// Whether a resize (SIGWINCH) came since the last call; clears the note.
bool takeRepaintRequest();
// Whether the program was continued (SIGCONT) since the last call: by fg
// after Ctrl+Z or a stop from outside, or by a kill -CONT. Clears the note.
bool takeContinueRequest();
// Forgets a continue that came while the noted signals were blocked, once
// the terminal has been set up again anyway.
void discardContinueRequest();

// Ends the program by `signal` as its default action would, once the
// terminal is restored: handlers removed, the signal raised and unblocked.
[[noreturn]] void endBySignal(int signal);
// Stops the program as Ctrl+Z would until SIGCONT, then notes SIGTSTP
// again. The terminal must be restored before; the continue is noted.
void stopUntilContinued();

// What a crash handler puts back before the crash goes on: `bytes` written
// to `output`, the modes of `input` (and of `output` when it is another
// terminal). Bytes more than the room kept for them (256) are not written
// at all, rather than cut: a sequence cut short could leave the terminal
// in a worse state; the modes are put back still.
struct CrashRestore {
    const char* bytes;
    size_t length;
    int input;
    termios inputModes;
    int output;
    bool separateOutput;
    termios outputModes;
};
void armCrashRestore(const CrashRestore& restore);
void disarmCrashRestore();

// Blocks the noted signals for the life of the guard.
class SignalBlock {
public:
    SignalBlock();
    ~SignalBlock();
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;
    // The mask to wait with: the one from before the block.
    const sigset_t* waitMask() const { return &previous_; }

private:
    sigset_t previous_;
};

}  // namespace selfdoc
