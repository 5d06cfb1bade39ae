#include "console/terminal_console.h"

#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include "console/plain_text.h"
#include "console/terminal_keys.h"
#include "viewer/viewer.h"

namespace selfdoc {
namespace {

// ---- Signals ----------------------------------------------------------
// The handlers only note what came; readKey acts on it. The signals stay
// blocked inside readKey except while it waits, so no update is cut in two.

constexpr int TERMINATION_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

volatile sig_atomic_t terminationSignal = 0;
volatile sig_atomic_t suspendRequested = 0;
volatile sig_atomic_t repaintRequested = 0;

// What a crash handler writes and sets, prepared beforehand so that it
// needs only async-signal-safe calls.
char crashRestore[256];
volatile sig_atomic_t crashRestoreLength = 0;
int crashInput = -1;
int crashOutput = -1;
termios crashInputModes;
termios crashOutputModes;
volatile sig_atomic_t crashSeparateOutput = 0;
volatile sig_atomic_t crashArmed = 0;
struct sigaction previousCrashActions[sizeof CRASH_SIGNALS / sizeof CRASH_SIGNALS[0]];
struct sigaction previousActions[7];

void noteSignal(int signal) {
    switch (signal) {
    case SIGTSTP: suspendRequested = 1; break;
    case SIGWINCH:
    case SIGCONT: repaintRequested = 1; break;
    default: terminationSignal = signal; break;
    }
}

void crashHandler(int signal) {
    if (crashArmed) {
        crashArmed = 0;
        if (crashOutput >= 0 && crashRestoreLength > 0) {
            const ssize_t written = write(crashOutput, crashRestore, static_cast<size_t>(crashRestoreLength));
            (void)written;
        }
        if (crashSeparateOutput) tcsetattr(crashOutput, TCSADRAIN, &crashOutputModes);
        if (crashInput >= 0) tcsetattr(crashInput, TCSADRAIN, &crashInputModes);
    }
    // Hand the signal on to whatever handled it before (the default action,
    // or a sanitizer's report): a fault happens again on return, a sent
    // signal is raised again.
    for (size_t i = 0; i < sizeof CRASH_SIGNALS / sizeof CRASH_SIGNALS[0]; ++i)
        if (CRASH_SIGNALS[i] == signal) sigaction(signal, &previousCrashActions[i], nullptr);
    raise(signal);
}

sigset_t handledSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : TERMINATION_SIGNALS) sigaddset(&set, signal);
    sigaddset(&set, SIGTSTP);
    sigaddset(&set, SIGWINCH);
    sigaddset(&set, SIGCONT);
    return set;
}

constexpr int NOTED_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGWINCH, SIGCONT};
static_assert(sizeof NOTED_SIGNALS / sizeof NOTED_SIGNALS[0] == sizeof previousActions / sizeof previousActions[0]);

struct sigaction notingAction() {
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a signal ends the wait
    return action;
}

void installHandlers() {
    const struct sigaction action = notingAction();
    for (size_t i = 0; i < sizeof NOTED_SIGNALS / sizeof NOTED_SIGNALS[0]; ++i)
        sigaction(NOTED_SIGNALS[i], &action, &previousActions[i]);
    struct sigaction crash {};
    crash.sa_handler = crashHandler;
    sigemptyset(&crash.sa_mask);
    crash.sa_flags = 0;
    for (size_t i = 0; i < sizeof CRASH_SIGNALS / sizeof CRASH_SIGNALS[0]; ++i)
        sigaction(CRASH_SIGNALS[i], &crash, &previousCrashActions[i]);
}

void removeHandlers() {
    for (size_t i = 0; i < sizeof NOTED_SIGNALS / sizeof NOTED_SIGNALS[0]; ++i)
        sigaction(NOTED_SIGNALS[i], &previousActions[i], nullptr);
    for (size_t i = 0; i < sizeof CRASH_SIGNALS / sizeof CRASH_SIGNALS[0]; ++i)
        sigaction(CRASH_SIGNALS[i], &previousCrashActions[i], nullptr);
}

// Blocks the noted signals for the life of the guard.
class SignalBlock {
public:
    SignalBlock() {
        const sigset_t set = handledSignals();
        sigprocmask(SIG_BLOCK, &set, &previous_);
    }
    ~SignalBlock() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;
    // The mask to wait with: the one from before the block.
    const sigset_t* waitMask() const { return &previous_; }

private:
    sigset_t previous_;
};

bool localeIsUtf8() {
    setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && (strcmp(codeset, "UTF-8") == 0 || strcmp(codeset, "utf8") == 0);
}

// Whether two descriptors reach one terminal. /dev/tty is a device of its
// own, so the test is by session: a session has one controlling terminal.
bool sameTerminal(int a, int b) {
    const pid_t first = tcgetsid(a);
    return first != -1 && first == tcgetsid(b);
}

// Synchronized output: terminals that know it show an update at once.
constexpr char BEGIN_UPDATE[] = "\x1b[?2026h";
constexpr char END_UPDATE[] = "\x1b[?2026l";
constexpr size_t SYNCHRONIZE_FROM = 256;  // bytes of an update
constexpr char MARGINS_OFF[] = "\x1b[?7l";
constexpr char MARGINS_ON[] = "\x1b[?7h";

}  // namespace

TerminalConsole::~TerminalConsole() {
    if (open_) terminate();
    if (ownInput_ && input_ >= 0) close(input_);
}

bool TerminalConsole::open(std::string& error) {
    output_ = STDOUT_FILENO;
    if (!isatty(output_)) {
        error = "standard output is not a terminal";
        return false;
    }
    // Keys come from the terminal even when standard input is redirected.
    input_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (input_ < 0) {
        if (const char* name = ttyname(output_)) input_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    if (input_ >= 0) {
        ownInput_ = true;
    } else if (isatty(STDIN_FILENO)) {
        input_ = STDIN_FILENO;
    } else {
        error = std::string("cannot open the terminal to read keys from: ") + strerror(errno);
        return false;
    }
    if (tcgetattr(input_, &savedInput_) != 0) {
        error = std::string("cannot read the terminal's settings: ") + strerror(errno);
        return false;
    }
    separateOutput_ = !sameTerminal(input_, output_);
    if (separateOutput_ && tcgetattr(output_, &savedOutput_) != 0) separateOutput_ = false;

    utf8_ = localeIsUtf8();
    const char* term = getenv("TERM");
    const TerminalDescription description =
        loadTerminalDescription(term ? term : "", terminfoDirectories());
    keypadTransmit_ = description.keypadTransmit;
    keypadLocal_ = description.keypadLocal;
    renderer_ = TerminalRenderer(RendererOptions{utf8_, description.backColourErase});
    decoder_ = KeyDecoder(description.keys, utf8_);

    installHandlers();
    open_ = true;
    enterRawMode();
    resize();
    return true;
}

void TerminalConsole::buildCrashRestore() {
    crashArmed = 0;
    std::string bytes = renderer_.leavingBytes();
    bytes += MARGINS_ON;
    bytes += keypadLocal_;
    const size_t length = bytes.size() < sizeof crashRestore ? bytes.size() : 0;
    memcpy(crashRestore, bytes.data(), length);
    crashRestoreLength = static_cast<sig_atomic_t>(length);
    crashInput = input_;
    crashOutput = output_;
    crashInputModes = savedInput_;
    crashOutputModes = savedOutput_;
    crashSeparateOutput = separateOutput_;
    crashArmed = 1;
}

void TerminalConsole::enterRawMode() {
    termios raw = savedInput_;
    // As less does: no echo, no line editing, bytes as typed; Ctrl+C and
    // Ctrl+Z keep raising their signals.
    raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON | ISTRIP));
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL | IEXTEN));
    raw.c_oflag &= static_cast<tcflag_t>(~OPOST);  // output exactly as written
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // Output settings first: when both name one terminal after all, the
    // raw settings are the ones that stay.
    if (separateOutput_) {
        termios output = savedOutput_;
        output.c_oflag &= static_cast<tcflag_t>(~OPOST);
        tcsetattr(output_, TCSADRAIN, &output);
    }
    tcsetattr(input_, TCSADRAIN, &raw);
    raw_ = true;
    writeAll(keypadTransmit_ + MARGINS_OFF);
    renderer_.invalidate();
    buildCrashRestore();
}

void TerminalConsole::restoreTerminal() {
    if (!raw_) return;
    crashArmed = 0;
    std::string bytes;
    renderer_.leave(bytes);
    bytes += MARGINS_ON;
    bytes += keypadLocal_;
    writeAll(bytes);
    if (separateOutput_) tcsetattr(output_, TCSADRAIN, &savedOutput_);
    tcsetattr(input_, TCSADRAIN, &savedInput_);
    raw_ = false;
}

bool TerminalConsole::writeAll(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(output_, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            closed_ = true;  // the terminal is gone
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

// Reads the terminal's size; answers true when it changed.
bool TerminalConsole::resize() {
    winsize size{};
    int columns = 0;
    int rows = 0;
    if (ioctl(output_, TIOCGWINSZ, &size) == 0 || ioctl(input_, TIOCGWINSZ, &size) == 0) {
        columns = size.ws_col;
        rows = size.ws_row;
    }
    if (columns == 0 || rows == 0) {  // a terminal that does not say: the common 80 x 24
        columns = MIN_TERMINAL_COLUMNS;
        rows = MIN_TERMINAL_ROWS;
    }
    const bool changed = columns != columns_ || rows != rows_;
    columns_ = columns;
    rows_ = rows;
    tooSmall_ = columns < MIN_TERMINAL_COLUMNS || rows < MIN_TERMINAL_ROWS;
    if (!tooSmall_) {
        const uint8_t shown = rows >= SCREEN_ROWS ? SCREEN_ROWS : SCREEN_ROWS - 1;
        if (shown != renderer_.shownRows()) {
            renderer_.setShownRows(shown);
            buildCrashRestore();
        }
    }
    return changed;
}

void TerminalConsole::showNotice() {
    const char* times = utf8_ ? "\xc3\x97" : "x";
    std::string notice = "\x1b[0m\x1b[H\x1b[J";
    notice += MARGINS_ON;  // the notice wraps on a narrow terminal
    notice += "needs a terminal of at least 80 ";
    notice += times;
    notice += " 24; this one is " + std::to_string(columns_) + " " + times + " " + std::to_string(rows_);
    notice += MARGINS_OFF;
    writeAll(notice);
    renderer_.invalidate();
    noticeShown_ = true;
}

// Makes the terminal show the screen in memory, or the notice when the
// terminal is too small for it.
void TerminalConsole::refresh() {
    if (tooSmall_) {
        if (!noticeShown_) showNotice();
        return;
    }
    noticeShown_ = false;
    std::string update;
    renderer_.update(screen_, update);
    if (update.empty()) return;
    // Synchronized output keeps a large update from showing half done. A
    // small one goes out in one write that the terminal takes in one read,
    // so it is sent bare: the 16 bytes would be a sizeable part of it.
    if (update.size() >= SYNCHRONIZE_FROM) update = BEGIN_UPDATE + update + END_UPDATE;
    writeAll(update);
}

void TerminalConsole::suspend() {
    restoreTerminal();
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
    // actions saved when the viewer began, which removeHandlers and the
    // crash handler hand back to.
    const struct sigaction action = notingAction();
    sigaction(SIGTSTP, &action, nullptr);
    enterRawMode();
    resize();
    noticeShown_ = false;
    renderer_.invalidate();
}

void TerminalConsole::handleSignals() {
    if (terminationSignal != 0) {
        const int signal = terminationSignal;
        restoreTerminal();
        removeHandlers();
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
        raise(signal);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        sigprocmask(SIG_UNBLOCK, &only, nullptr);
        _exit(128 + signal);  // not reached: the signal ends the program
    }
    if (suspendRequested) {
        suspendRequested = 0;
        suspend();
    }
    if (repaintRequested) {
        repaintRequested = 0;
        resize();
        // Repainted whole from the screen in memory.
        renderer_.invalidate();
        noticeShown_ = false;
    }
}

bool TerminalConsole::readKey(Key& key) {
    SignalBlock block;
    for (;;) {
        handleSignals();
        if (nextKey_ < keys_.size()) {
            key = keys_[nextKey_++];
            if (nextKey_ == keys_.size()) {
                keys_.clear();
                nextKey_ = 0;
            }
            return true;
        }
        if (closed_) return false;
        refresh();
        if (closed_) return false;

        pollfd wait{input_, POLLIN, 0};
        timespec timeout{0, ESC_TIMEOUT_MS * 1000000L};
        const int ready = ppoll(&wait, 1, decoder_.pending() ? &timeout : nullptr, block.waitMask());
        if (ready < 0) {
            if (errno == EINTR) continue;
            closed_ = true;
            return false;
        }
        if (ready == 0) {
            decoder_.timeout(keys_);
        } else if (wait.revents & POLLIN) {
            char bytes[256];
            const ssize_t count = read(input_, bytes, sizeof bytes);
            if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (count <= 0) {  // end of file, or the terminal hung up
                closed_ = true;
                continue;
            }
            decoder_.feed(std::string_view(bytes, static_cast<size_t>(count)), keys_);
        } else {
            closed_ = true;  // POLLHUP or POLLERR without data
            continue;
        }
        // While the notice is up the viewer waits for a larger terminal;
        // keys typed meanwhile do nothing.
        if (tooSmall_) {
            keys_.clear();
            nextKey_ = 0;
        }
    }
}

void TerminalConsole::terminate() {
    if (!open_) return;
    {
        SignalBlock block;
        if (!closed_ && !tooSmall_) refresh();
        restoreTerminal();
    }
    removeHandlers();
    open_ = false;
}

int showInTerminal(const DocumentImage& image, const HeaderText& header, const char* program) {
    if (!isatty(STDOUT_FILENO)) {
        // As pagers do: no viewer, the text itself.
        const std::string text = plainText(image);
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t written = write(STDOUT_FILENO, text.data() + done, text.size() - done);
            if (written < 0) {
                if (errno == EINTR) continue;
                fprintf(stderr, "%s: cannot write to standard output: %s\n", program, strerror(errno));
                return 1;
            }
            done += static_cast<size_t>(written);
        }
        return 0;
    }
    static TerminalConsole* active = nullptr;
    if (active != nullptr) {
        fprintf(stderr, "%s: the terminal is in use by another viewer\n", program);
        return 1;
    }
    TerminalConsole console;
    std::string error;
    if (!console.open(error)) {
        fprintf(stderr, "%s: %s\n", program, error.c_str());
        return 1;
    }
    active = &console;
    Viewer viewer(console, image, header);
    runViewer(viewer);
    console.terminate();
    active = nullptr;
    return 0;
}

}  // namespace selfdoc
