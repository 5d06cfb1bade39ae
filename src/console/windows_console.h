// The Windows console: the screen kept in memory and shown in a Windows
// console window, keys read from the console's input. Before it waits for
// a key it brings the console up to date with WriteConsoleOutputW, writing
// only the rows that changed. While the viewer runs the console's screen
// buffer is 80 x 25; its old size, input mode, colours and cursor come back
// on every way out: Quit, Ctrl+C, Ctrl+Break, closing the window, a crash.
// Freestanding: it calls Windows (KERNEL32) and no C or C++ library.
#pragma once

#include <stdint.h>

#include "console/console.h"
#include "console/screen_buffer.h"
#include "console/windows_files.h"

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

class WindowsConsole final : public Console {
public:
    WindowsConsole() = default;
    WindowsConsole(const WindowsConsole&) = delete;
    WindowsConsole& operator=(const WindowsConsole&) = delete;
    ~WindowsConsole() { terminate(); }

    // Takes over the console that standard output writes to, with keys
    // from the console's input even when standard input is redirected.
    // False, with `error` set to a NUL-terminated reason, when it cannot.
    bool open(char* error, int capacity);

    void setCursor(uint8_t row, uint8_t column) override { screen_.setCursor(row, column); }
    CursorPosition getCursor() override { return screen_.getCursor(); }
    void writeCell(uint8_t character, uint8_t attribute, uint16_t count) override {
        screen_.writeCell(character, attribute, count);
    }
    void teletype(uint8_t character) override { screen_.teletype(character); }
    void scrollUp(uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
                  uint8_t fill) override {
        screen_.scrollUp(lines, top, left, bottom, right, fill);
    }
    void scrollDown(uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
                    uint8_t fill) override {
        screen_.scrollDown(lines, top, left, bottom, right, fill);
    }
    void printString(const char* text) override { screen_.printString(text); }

    // Brings the console up to date, then waits for a key. False once the
    // console's input is gone.
    bool readKey(Key& key) override;
    // Shows the screen as it stands and gives the console back as it was,
    // the document left in it and the cursor on the row below its text.
    void terminate() override;

    FileHandle createFile(const char* name) override { return files_.createFile(name); }
    FileHandle openFile(const char* name) override { return files_.openFile(name); }
    // A device such as CON may have drawn over the console: the next
    // update then repaints every row.
    bool writeFile(FileHandle handle, const uint8_t* bytes, uint16_t length) override;
    bool closeFile(FileHandle handle) override { return files_.closeFile(handle); }
    const char* lastFileError() override { return files_.lastFileError(); }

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
    static constexpr int KEY_QUEUE = 16;

    void refresh();
    void takeScreenBuffer();
    void takeEvents(bool wait);

    ScreenBuffer screen_;
    WindowsFiles files_;
    void* input_ = nullptr;   // HANDLE of the console input
    void* output_ = nullptr;  // HANDLE of the screen buffer
    bool open_ = false;
    bool closed_ = false;  // the input is gone
    SavedConsole saved_{};
    // Where screen row 0, column 0 stands in the console's buffer.
    int16_t originRow_ = 0;
    int16_t originColumn_ = 0;
    // What the console shows, as last written.
    Cell shown_[SCREEN_ROWS][SCREEN_COLUMNS] = {};
    bool shownValid_ = false;
    QueuedKey queue_[KEY_QUEUE] = {};
    int queueHead_ = 0;
    int queueLength_ = 0;
};

// Whether standard output is a console (rather than a pipe or a file).
bool standardOutputIsConsole();

}  // namespace selfdoc
