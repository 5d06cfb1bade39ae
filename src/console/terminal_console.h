// The terminal console: the screen kept in memory and shown on a POSIX
// terminal, keys read from the terminal. Before it waits for a key it
// brings the terminal up to date, writing only what changed. It keeps the
// terminal usable whatever happens: restored after Quit, on SIGINT, SIGTERM,
// SIGHUP and SIGQUIT, on a crash signal and around Ctrl+Z.
#pragma once

#include <termios.h>

#include <string>
#include <vector>

#include "console/hosted_console.h"
#include "console/key_decoder.h"
#include "console/terminal_renderer.h"
#include "document/document_image.h"
#include "screen/screen.h"

namespace selfdoc {

// How long a lone ESC waits for the rest of a sequence.
constexpr int ESC_TIMEOUT_MS = 25;
constexpr int MIN_TERMINAL_COLUMNS = SCREEN_COLUMNS;
constexpr int MIN_TERMINAL_ROWS = SCREEN_ROWS - 1;

class TerminalConsole : public HostedConsole {
public:
    TerminalConsole() = default;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;
    virtual ~TerminalConsole();

    // Takes over the terminal on standard output, with keys from
    // /dev/tty: raw mode, keypad-transmit mode, automatic margins off, the
    // signal handlers. False with `error` set when there is no terminal.
    bool open(std::string& error);

    // Brings the terminal up to date, then waits for a key. False once the
    // terminal has closed.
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
    bool writeAll(const std::string& bytes);
    void buildCrashRestore();

    int input_ = -1;
    int output_ = -1;
    bool ownInput_ = false;
    bool open_ = false;
    bool raw_ = false;
    bool closed_ = false;
    bool tooSmall_ = false;
    bool noticeShown_ = false;
    int columns_ = 0;
    int rows_ = 0;
    termios savedInput_{};
    termios savedOutput_{};
    bool separateOutput_ = false;  // output is another terminal than the keys'
    bool utf8_ = true;
    std::string keypadTransmit_;
    std::string keypadLocal_;
    TerminalRenderer renderer_;
    KeyDecoder decoder_;
    std::vector<Key> keys_;
    size_t nextKey_ = 0;
};

// Shows the document in the terminal viewer until Quit, or, when standard
// output is not a terminal, writes it there as plain text. Answers the
// exit status: 0, or 1 after printing why to standard error (prefixed by
// `program`).
int showInTerminal(const DocumentImage& image, const HeaderText& header,
                   const char* program = "selfdoc");

}  // namespace selfdoc
