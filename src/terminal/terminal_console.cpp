#include "terminal/terminal_console.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include "console/scan_codes.h"
#include "posix/error_text.h"
#include "terminal/locale_codeset.h"
#include "terminal/screen_host.h"
#include "terminal/size_notice.h"
#include "terminal/terminal_signals.h"
#include "text/byte_sink.h"

namespace selfdoc {
namespace {

// Whether two descriptors reach one terminal. /dev/tty is a device of its
// own, so the test is by session: a session has one controlling terminal.
bool sameTerminal(int a, int b) {
    const pid_t first = tcgetsid(a);
    return first != -1 && first == tcgetsid(b);
}

constexpr uint8_t ESC_SCAN_CODE = 0x01;

// Sets the terminal's modes, again after a signal cut the call short: a
// process in the terminal's background that asks this is stopped
// (SIGTTOU) until fg brings it to the foreground, and the SIGCONT of fg
// interrupts the call.
int setModes(int terminal, const termios& modes) {
    int result;
    do result = tcsetattr(terminal, TCSADRAIN, &modes);
    while (result != 0 && errno == EINTR);
    return result;
}

// Waits, stopped, while the program is in the terminal's background
// (started with &, say): taking the terminal from the shell would garble
// both, and the settings read meanwhile could be the shell's line
// editor's. Setting the terminal's own settings again stops it there.
void waitForForeground(int terminal) {
    termios current;
    if (tcgetattr(terminal, &current) == 0) setModes(terminal, current);
}

}  // namespace

TerminalConsole::TerminalConsole(FileServices& files, const TerminalLayout& layout)
    : HostedConsole(files), layout_(layout) {
    if (layout_.fewestRows < 1) layout_.fewestRows = 1;
    if (layout_.fewestRows > SCREEN_ROWS) layout_.fewestRows = SCREEN_ROWS;
}

TerminalConsole::~TerminalConsole() {
    if (open_) terminate();
    if (ownInput_ && input_ >= 0) close(input_);
}

void TerminalConsole::fail(const char* what, int error) {
    FixedBytes<sizeof error_ - 1> text;
    text.append(what);
    text.append(": ");
    text.append(errorText(error));
    memcpy(error_, text.data(), text.size());
    error_[text.size()] = 0;
}

bool TerminalConsole::open() {
    output_ = STDOUT_FILENO;
    if (!isatty(output_)) {
        static constexpr char NOT_A_TERMINAL[] = "standard output is not a terminal";
        memcpy(error_, NOT_A_TERMINAL, sizeof NOT_A_TERMINAL);
        return false;
    }
    // Keys come from the terminal even when standard input is redirected.
    input_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (input_ < 0) {
        if (const char* name = ttyname(output_))
            input_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    if (input_ >= 0) {
        ownInput_ = true;
    } else if (isatty(STDIN_FILENO)) {
        input_ = STDIN_FILENO;
    } else {
        fail("cannot open the terminal to read keys from", errno);
        return false;
    }
    waitForForeground(input_);
    if (tcgetattr(input_, &savedInput_) != 0) {
        fail("cannot read the terminal's settings", errno);
        return false;
    }
    separateOutput_ = !sameTerminal(input_, output_);
    if (separateOutput_ && tcgetattr(output_, &savedOutput_) != 0) separateOutput_ = false;

    utf8_ = terminalTakesUtf8();
    const char* term = getenv("TERM");
    PathList directories;
    terminfoDirectories(directories);
    TerminalDescription description;
    loadTerminalDescription(term ? term : "", directories, description);
    modes_ = TerminalModes(description, !behindGnuScreen());
    RendererOptions options;
    options.utf8 = utf8_;
    options.backColourErase = description.backColourErase;
    options.scrollTop = layout_.scrollTop;
    options.rowsBelowScroll = layout_.rowsBelowScroll;
    options.shiftCharacters = description.shiftCharacters;
    renderer_ = TerminalRenderer(options);
    decoder_ = KeyDecoder(description.keys, description.keyCount, utf8_);
    outputBytes_.setDescriptor(output_);

    installTerminalSignals();
    open_ = true;
    enterRawMode();
    resize();
    resizePending_ = false;    // the viewer has drawn nothing yet
    discardContinueRequest();  // the continue that brought it to the foreground
    return true;
}

void TerminalConsole::armCrashRestore() {
    FixedBytes<256> bytes;
    renderer_.appendLeavingBytes(bytes);
    modes_.appendReset(bytes);
    selfdoc::armCrashRestore(CrashRestore{bytes.data(), bytes.size(), input_, savedInput_, output_,
                                          separateOutput_, savedOutput_});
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
        setModes(output_, output);
    }
    setModes(input_, raw);
    raw_ = true;
    modes_.appendSet(outputBytes_);
    send();
    renderer_.invalidate();
    armCrashRestore();
}

void TerminalConsole::restoreTerminal() {
    if (!raw_) return;
    disarmCrashRestore();
    if (noticeShown_) {
        // The notice stays; the shell goes on below it.
        outputBytes_.append("\x1b[0m\r\n");
    } else {
        renderer_.leave(outputBytes_);
    }
    modes_.appendReset(outputBytes_);
    send();
    if (separateOutput_) tcsetattr(output_, TCSADRAIN, &savedOutput_);
    // Once the modes are reset, whatever the terminal sent the viewer and
    // it did not read (keys typed after Esc, a mouse report, a key
    // sequence's rest) is discarded rather than left for the shell.
    tcsetattr(input_, TCSAFLUSH, &savedInput_);
    raw_ = false;
}

bool TerminalConsole::send() {
    if (outputBytes_.send()) return true;
    closed_ = true;  // the terminal is gone
    return false;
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
        columns = UNKNOWN_TERMINAL_COLUMNS;
        rows = UNKNOWN_TERMINAL_ROWS;
    }
    const bool changed = columns != columns_ || rows != rows_;
    columns_ = columns;
    rows_ = rows;
    tooSmall_ = columns < MIN_TERMINAL_COLUMNS || rows < layout_.fewestRows;
    if (!tooSmall_) {
        // The screen takes the terminal's size, within its bounds (a
        // terminal of 24 rows shows a screen of 25).
        const uint8_t screenRows = static_cast<uint8_t>(rows < SCREEN_ROWS       ? SCREEN_ROWS
                                                        : rows > MAX_SCREEN_ROWS ? MAX_SCREEN_ROWS
                                                                                 : rows);
        const uint8_t screenColumns =
            static_cast<uint8_t>(columns > MAX_SCREEN_COLUMNS ? MAX_SCREEN_COLUMNS : columns);
        bool arm = false;
        if (screenRows != screen_.rows() || screenColumns != screen_.columns()) {
            screen_.resize(screenRows, screenColumns);
            renderer_.takeSize(screen_);
            resizePending_ = true;
            arm = true;
        }
        // A terminal shorter than the screen shows its bottom rows.
        const uint8_t shown = rows >= screen_.rows() ? screen_.rows() : static_cast<uint8_t>(rows);
        if (shown != renderer_.shownRows()) {
            renderer_.setShownRows(shown);
            arm = true;
        }
        const bool wider = columns > screen_.columns();
        if (wider != renderer_.widerTerminal()) renderer_.setWiderTerminal(wider);
        if (arm) armCrashRestore();
    }
    return changed;
}

void TerminalConsole::showNotice() {
    outputBytes_.append("\x1b[0m\x1b[H\x1b[J");
    const SizeNotice notice{MIN_TERMINAL_COLUMNS, layout_.fewestRows,
                            static_cast<uint32_t>(columns_), static_cast<uint32_t>(rows_), utf8_};
    appendSizeNotice(notice, columns_, outputBytes_);
    send();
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
    outputBytes_.beginUpdate();
    renderer_.update(screen_, outputBytes_);
    send();
}

void TerminalConsole::suspend() {
    restoreTerminal();
    stopUntilContinued();
    resume();
}

// After any stop the terminal's settings may be anyone's (a shell puts its
// own back when a job stops) and its screen anything: both are set again.
void TerminalConsole::resume() {
    enterRawMode();
    resize();
    noticeShown_ = false;
    renderer_.invalidate();
    discardContinueRequest();
}

void TerminalConsole::handleSignals() {
    if (const int signal = pendingTerminationSignal()) {
        restoreTerminal();
        endBySignal(signal);
    }
    if (takeSuspendRequest()) suspend();
    if (takeContinueRequest()) resume();
    if (takeRepaintRequest()) {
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
        if (resizePending_ && !tooSmall_) {
            resizePending_ = false;
            key = Key{SCAN_RESIZE, 0};
            return true;
        }
        if (keys_.take(key)) return true;
        if (closed_ || quitAtNotice_) return false;
        refresh();
        if (closed_) return false;

        pollfd wait{input_, POLLIN, 0};
        timespec timeout{0, ESC_TIMEOUT_MS * 1000000L};
        const int ready =
            ppoll(&wait, 1, decoder_.pending() ? &timeout : nullptr, block.waitMask());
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
            decoder_.feed(bytes, static_cast<size_t>(count), keys_);
        } else {
            closed_ = true;  // POLLHUP or POLLERR without data
            continue;
        }
        // While the notice is up the viewer waits for a larger terminal;
        // keys typed meanwhile do nothing, but Esc ends the program.
        if (tooSmall_) {
            Key typed;
            while (keys_.take(typed))
                if (typed.scanCode == ESC_SCAN_CODE) quitAtNotice_ = true;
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
    removeTerminalSignals();
    open_ = false;
}

}  // namespace selfdoc
