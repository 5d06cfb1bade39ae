// The Windows console: the screen kept in memory and shown in a Windows
// console window, keys read from the console's input. Before it waits for
// a key it brings the console up to date with WriteConsoleOutputW, writing
// only the rows that changed. The mouse wheel scrolls three lines a notch,
// as Up and Down do. While the viewer runs the console's screen buffer is
// the size of its window (80 x 25 at least, at most the largest screen),
// and follows the window when it is resized; its old size, input mode,
// colours and cursor come back on every way out: Quit, Ctrl+C,
// Ctrl+Break, closing the window, a crash. It keeps two screens of the
// largest size, some 1.7 MB.
// Freestanding: it calls Windows (KERNEL32) and no C or C++ library.
#pragma once

#include <stdint.h>

#include "console/fixed_queue.h"
#include "console/hosted_console.h"
#include "windows/windows_files.h"

namespace selfdoc {

// How the console was before the viewer took it over.
struct SavedConsole {
    uint32_t inputMode;
    int16_t bufferWidth, bufferHeight;
    int16_t windowLeft, windowTop, windowRight, windowBottom;
    uint16_t attributes;
    uint32_t cursorSize;
    bool cursorVisible;
};

class WindowsConsole final : public HostedConsole {
public:
    // The file services must outlive the console.
    explicit WindowsConsole(WindowsFiles& files) : HostedConsole(files), windowsFiles_(files) {}
    ~WindowsConsole() { terminate(); }

    // Takes over the console that standard output writes to, with keys
    // from the console's input even when standard input is redirected.
    // False, with `error` set to a NUL-terminated reason, when it cannot.
    bool open(char* error, int capacity);

    // Brings the console up to date, then waits for a key. False once the
    // console's input is gone. After the window's size changed, the screen
    // takes the new size and the next key is SCAN_RESIZE.
    bool readKey(Key& key) override;
    // Shows the screen as it stands and gives the console back as it was,
    // the document left in it and the cursor on the row below its text.
    void terminate() override;

    // A device such as CON may have drawn over the console: the next
    // update then repaints every row.
    bool writeFile(FileHandle handle, const uint8_t* bytes, uint32_t length) override;

    // Gives the console back; safe to call from the control handler's
    // thread, and more than once. With `forGood`, nothing is drawn after
    // it (the program is about to end).
    void restore(bool forGood);

private:
    // Keys taken from the console but not yet handed out, with the number
    // of times each was typed.
    struct QueuedKey {
        Key key;
        uint16_t count;
    };
    // Room for what one read of the console's events can make.
    static constexpr int KEY_QUEUE = 16;

    void refresh();
    void takeScreenBuffer();
    void takeEvents(bool wait);

    WindowsFiles& windowsFiles_;  // files_, with its Windows-only questions
    void* input_ = nullptr;       // HANDLE of the console input
    void* output_ = nullptr;      // HANDLE of the screen buffer
    bool open_ = false;
    bool closed_ = false;  // the input is gone
    SavedConsole saved_{};
    // Where screen row 0, column 0 stands in the console's buffer.
    int16_t originRow_ = 0;
    int16_t originColumn_ = 0;
    // What the console shows, as last written.
    Cell shown_[MAX_SCREEN_ROWS][MAX_SCREEN_COLUMNS] = {};
    bool shownValid_ = false;
    bool resizePending_ = false;  // the screen took a new size: SCAN_RESIZE is due
    FixedQueue<QueuedKey, KEY_QUEUE> queue_;
    int wheelPending_ = 0;  // wheel turned short of a step
};

// Whether standard output is a console (rather than a pipe or a file).
bool standardOutputIsConsole();

}  // namespace selfdoc
