// The terminal console: the screen kept in memory and shown on a POSIX
// terminal, keys read from the terminal. Before it waits for a key it
// brings the terminal up to date, writing only what changed. It keeps the
// terminal usable whatever happens: restored after Quit, on every signal
// that would end the program (SIGINT, SIGTERM, SIGHUP, SIGPIPE and the
// rest), on a crash signal and around Ctrl+Z, and takes it again on every
// continue (the handlers are in terminal_signals.h). The
// program that draws on it says which rows scroll and how short a
// terminal may be; the console knows nothing else of what it shows. Fixed
// storage only: the static viewer has no C++ library.
#pragma once

#include <termios.h>

#include "console/file_services.h"
#include "console/hosted_console.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_keys.h"
#include "terminal/terminal_modes.h"
#include "terminal/terminal_output.h"
#include "terminal/terminal_renderer.h"

namespace selfdoc {

// How long a lone ESC waits for the rest of a sequence.
constexpr int ESC_TIMEOUT_MS = 25;
constexpr int MIN_TERMINAL_COLUMNS = SCREEN_COLUMNS;
// The size taken for a terminal that does not tell its own.
constexpr int UNKNOWN_TERMINAL_COLUMNS = 80;
constexpr int UNKNOWN_TERMINAL_ROWS = 24;

// What the console needs to know of the screen's layout, from the program
// that draws it.
struct TerminalLayout {
    // The rows that move as one when the program scrolls its text, from
    // scrollTop to the screen's last row less rowsBelowScroll; the
    // terminal moves them in a scroll region of its own.
    uint8_t scrollTop = 0;
    uint8_t rowsBelowScroll = 0;
    // The fewest rows a terminal may have. The screen takes the terminal's
    // size, from 25 x 80 up to MAX_SCREEN_ROWS x MAX_SCREEN_COLUMNS; a
    // terminal shorter than 25 rows shows the screen's bottom rows, the top
    // ones left out; one with fewer rows than this gets a notice until it
    // is made larger, or until Esc ends the program.
    uint8_t fewestRows = SCREEN_ROWS;
};

class TerminalConsole : public HostedConsole {
public:
    // `files` must outlive the console.
    TerminalConsole(FileServices& files, const TerminalLayout& layout);
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;
    virtual ~TerminalConsole();

    // Takes over the terminal on standard output, with keys from
    // /dev/tty: raw mode, keypad-transmit mode, automatic margins off, the
    // signal handlers. False when there is no terminal; error() says why.
    bool open();
    const char* error() const { return error_; }

    // Brings the terminal up to date, then waits for a key. False once the
    // terminal has closed, and after Esc while the size notice shows. After
    // the terminal's size changed, the screen takes the new size and the
    // next key is SCAN_RESIZE.
    bool readKey(Key& key) override;
    // Shows the screen as it stands and gives the terminal back, the
    // document left on it and the cursor on the row below its text.
    void terminate() override;

private:
    bool resize();
    void refresh();
    void showNotice();
    void enterRawMode();
    void restoreTerminal();
    void handleSignals();
    void suspend();
    void resume();
    // Sends what was appended to outputBytes_; false (and closed) when the
    // terminal is gone.
    bool send();
    void fail(const char* what, int error);
    // Prepares what a crash handler writes to give the terminal back.
    void armCrashRestore();

    TerminalLayout layout_;

    int input_ = -1;
    int output_ = -1;
    bool ownInput_ = false;
    bool open_ = false;
    bool raw_ = false;
    bool closed_ = false;
    bool tooSmall_ = false;
    bool noticeShown_ = false;
    bool quitAtNotice_ = false;
    bool resizePending_ = false;  // the screen took a new size: SCAN_RESIZE is due
    int columns_ = 0;
    int rows_ = 0;
    termios savedInput_{};
    termios savedOutput_{};
    bool separateOutput_ = false;  // output is another terminal than the keys'
    bool utf8_ = true;
    TerminalModes modes_;
    char error_[160] = "";
    TerminalRenderer renderer_;
    TerminalOutput outputBytes_;
    KeyDecoder decoder_;
    KeyQueue keys_;
};

}  // namespace selfdoc
