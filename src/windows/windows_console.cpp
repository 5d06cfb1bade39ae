#include "windows/windows_console.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "console/scan_codes.h"
#include "windows/console_cells.h"
#include "windows/windows_keys.h"

namespace selfdoc {
namespace {

// ---- The console the process shows, for the control handler ------------
// The handler runs on a thread of its own. The lock keeps it from giving
// the console back while the main thread writes to it, and once it has the
// lock it keeps it: nothing is drawn again before the process ends.

// Made once and never deleted: a handler that comes late may still take it.
CRITICAL_SECTION consoleLock;
bool consoleLockMade = false;
WindowsConsole* activeConsole = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER previousCrashFilter = nullptr;

BOOL WINAPI onControlEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            if (activeConsole != nullptr) activeConsole->restore(true);
            // As Windows ends a console program on Ctrl+C by default.
            ExitProcess(STATUS_CONTROL_C_EXIT);
        default:
            return FALSE;
    }
}

// A crash gives the console back, then goes on to whatever handles it.
LONG WINAPI onCrash(EXCEPTION_POINTERS* exception) {
    if (activeConsole != nullptr) activeConsole->restore(true);
    return previousCrashFilter != nullptr ? previousCrashFilter(exception)
                                          : EXCEPTION_CONTINUE_SEARCH;
}

int16_t smaller(int16_t a, int16_t b) { return a < b ? a : b; }

// Sets the screen buffer to `size` and then shows `window` of it. The
// window must fit in the buffer at every step, so it is first cut down to
// what fits both the old and the new size.
bool resizeBuffer(HANDLE output, COORD size, SMALL_RECT window) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output, &info)) return false;
    const int16_t width = static_cast<int16_t>(info.srWindow.Right - info.srWindow.Left + 1);
    const int16_t height = static_cast<int16_t>(info.srWindow.Bottom - info.srWindow.Top + 1);
    if (width > size.X || height > size.Y) {
        const SMALL_RECT fitting{0, 0, static_cast<int16_t>(smaller(width, size.X) - 1),
                                 static_cast<int16_t>(smaller(height, size.Y) - 1)};
        SetConsoleWindowInfo(output, TRUE, &fitting);
    }
    const bool resized = SetConsoleScreenBufferSize(output, size) != 0;
    SetConsoleWindowInfo(output, TRUE, &window);
    return resized;
}

void copyError(char* error, int capacity, const char* reason, DWORD code) {
    int length = 0;
    for (; *reason != 0 && length < capacity; ++reason) error[length++] = *reason;
    error[length] = 0;
    if (length < capacity) windowsErrorWords(code, error + length, capacity - length);
}

}  // namespace

bool standardOutputIsConsole() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

bool WindowsConsole::open(char* error, int capacity) {
    output_ = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output_, &info)) {
        copyError(error, capacity, "standard output is not a console: ", GetLastError());
        return false;
    }
    // Keys come from the console even when standard input is redirected.
    input_ = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (input_ == INVALID_HANDLE_VALUE) {
        input_ = nullptr;
        copyError(error, capacity, "cannot open the console to read keys from: ", GetLastError());
        return false;
    }
    DWORD inputMode = 0;
    GetConsoleMode(input_, &inputMode);
    CONSOLE_CURSOR_INFO cursor;
    if (!GetConsoleCursorInfo(output_, &cursor)) cursor = CONSOLE_CURSOR_INFO{25, TRUE};
    saved_.inputMode = inputMode;
    saved_.bufferWidth = info.dwSize.X;
    saved_.bufferHeight = info.dwSize.Y;
    saved_.windowLeft = info.srWindow.Left;
    saved_.windowTop = info.srWindow.Top;
    saved_.windowRight = info.srWindow.Right;
    saved_.windowBottom = info.srWindow.Bottom;
    saved_.attributes = info.wAttributes;
    saved_.cursorSize = cursor.dwSize;
    saved_.cursorVisible = cursor.bVisible != 0;

    if (!consoleLockMade) InitializeCriticalSection(&consoleLock);
    consoleLockMade = true;
    activeConsole = this;
    open_ = true;
    SetConsoleCtrlHandler(onControlEvent, TRUE);
    previousCrashFilter = SetUnhandledExceptionFilter(onCrash);
    // Keys one by one, as typed: no line editing, no echo and no terminal
    // sequences; Ctrl+C and Ctrl+Break stay signals. Mouse events for the
    // wheel, with quick edit off (the extended flags without it), which
    // would otherwise take the mouse to select text.
    SetConsoleMode(input_, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT |
                               ENABLE_EXTENDED_FLAGS);
    const CONSOLE_CURSOR_INFO shown{saved_.cursorSize, TRUE};
    SetConsoleCursorInfo(output_, &shown);
    takeScreenBuffer();
    resizePending_ = false;  // the viewer has drawn nothing yet
    return true;
}

// Makes the buffer the size of the console's window (80 x 25 at least, at
// most the largest screen), the screen in memory too, and shows all of it,
// or as much as the display has room for. A console that keeps its size
// (a pseudo console follows its terminal) gets the viewer at the top left
// of its window.
void WindowsConsole::takeScreenBuffer() {
    CONSOLE_SCREEN_BUFFER_INFO current;
    int16_t columns = SCREEN_COLUMNS;
    int16_t rows = SCREEN_ROWS;
    if (GetConsoleScreenBufferInfo(output_, &current)) {
        columns = static_cast<int16_t>(current.srWindow.Right - current.srWindow.Left + 1);
        rows = static_cast<int16_t>(current.srWindow.Bottom - current.srWindow.Top + 1);
    }
    columns = columns < SCREEN_COLUMNS ? SCREEN_COLUMNS : smaller(columns, MAX_SCREEN_COLUMNS);
    rows = rows < SCREEN_ROWS ? SCREEN_ROWS : smaller(rows, MAX_SCREEN_ROWS);
    if (columns != screen_.columns() || rows != screen_.rows()) {
        screen_.resize(static_cast<uint8_t>(rows), static_cast<uint8_t>(columns));
        resizePending_ = true;
    }
    const COORD largest = GetLargestConsoleWindowSize(output_);
    const int16_t width = largest.X > 0 ? smaller(largest.X, columns) : columns;
    const int16_t height = largest.Y > 0 ? smaller(largest.Y, rows) : rows;
    const SMALL_RECT window{0, 0, static_cast<int16_t>(width - 1),
                            static_cast<int16_t>(height - 1)};
    originRow_ = 0;
    originColumn_ = 0;
    if (!resizeBuffer(output_, COORD{columns, rows}, window)) {
        CONSOLE_SCREEN_BUFFER_INFO info;
        if (GetConsoleScreenBufferInfo(output_, &info)) {
            originRow_ = info.srWindow.Top;
            originColumn_ = info.srWindow.Left;
        }
    }
    shownValid_ = false;
}

void WindowsConsole::refresh() {
    static CHAR_INFO cells[MAX_SCREEN_ROWS * MAX_SCREEN_COLUMNS];
    const int columns = screen_.columns();
    const int screenRows = screen_.rows();
    EnterCriticalSection(&consoleLock);
    if (!open_) {
        LeaveCriticalSection(&consoleLock);
        return;
    }
    // Each run of changed rows goes out in one write.
    int row = 0;
    while (row < screenRows) {
        const auto changed = [this, columns](int r) {
            if (!shownValid_) return true;
            for (int column = 0; column < columns; ++column)
                if (!(shown_[r][column] ==
                      screen_.cell(static_cast<uint8_t>(r), static_cast<uint8_t>(column))))
                    return true;
            return false;
        };
        if (!changed(row)) {
            ++row;
            continue;
        }
        const int first = row;
        for (; row < screenRows && changed(row); ++row) {
            ConsoleCell rowCells[MAX_SCREEN_COLUMNS];
            consoleCells(screen_, static_cast<uint8_t>(row), rowCells);
            for (int column = 0; column < columns; ++column) {
                CHAR_INFO& out = cells[(row - first) * columns + column];
                out.Char.UnicodeChar = static_cast<WCHAR>(rowCells[column].character);
                out.Attributes = rowCells[column].attributes;
                shown_[row][column] =
                    screen_.cell(static_cast<uint8_t>(row), static_cast<uint8_t>(column));
            }
        }
        const int16_t rows = static_cast<int16_t>(row - first);
        SMALL_RECT region{originColumn_, static_cast<int16_t>(originRow_ + first),
                          static_cast<int16_t>(originColumn_ + columns - 1),
                          static_cast<int16_t>(originRow_ + row - 1)};
        WriteConsoleOutputW(output_, cells, COORD{static_cast<int16_t>(columns), rows}, COORD{0, 0},
                            &region);
    }
    shownValid_ = true;
    const CursorPosition cursor = screen_.getCursor();
    const int16_t cursorRow =
        static_cast<int16_t>(cursor.row < screenRows ? cursor.row : screenRows - 1);
    const int16_t cursorColumn =
        static_cast<int16_t>(cursor.column < columns ? cursor.column : columns - 1);
    SetConsoleCursorPosition(output_, COORD{static_cast<int16_t>(originColumn_ + cursorColumn),
                                            static_cast<int16_t>(originRow_ + cursorRow)});
    LeaveCriticalSection(&consoleLock);
}

// Turns the console's waiting events into keys; with `wait`, waits for at
// least one event first.
void WindowsConsole::takeEvents(bool wait) {
    INPUT_RECORD records[KEY_QUEUE];
    DWORD available = 0;
    if (!wait && (!GetNumberOfConsoleInputEvents(input_, &available) || available == 0)) return;
    DWORD count = 0;
    if (!ReadConsoleInputW(input_, records, KEY_QUEUE, &count)) {
        closed_ = true;
        return;
    }
    for (DWORD i = 0; i < count; ++i) {
        const INPUT_RECORD& record = records[i];
        if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
            // Someone else resized the buffer (the user with the window,
            // another program): the buffer takes the window's size again,
            // the screen too if that changed, and it is all drawn again,
            // unless the control handler has given the console back
            // meanwhile.
            const COORD size = record.Event.WindowBufferSizeEvent.dwSize;
            EnterCriticalSection(&consoleLock);
            if (open_ && (size.X != screen_.columns() || size.Y != screen_.rows()))
                takeScreenBuffer();
            LeaveCriticalSection(&consoleLock);
            continue;
        }
        if (record.EventType == MOUSE_EVENT) {
            const MOUSE_EVENT_RECORD& mouse = record.Event.MouseEvent;
            if ((mouse.dwEventFlags & CONSOLE_MOUSE_WHEELED) == 0) continue;
            Key key{};
            const uint16_t times =
                wheelKeys(static_cast<uint32_t>(mouse.dwButtonState), wheelPending_, key);
            if (times > 0) queue_.push(QueuedKey{key, times});
            continue;
        }
        if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
        const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
        Key key{};
        const ConsoleKeyEvent keyEvent{event.wVirtualKeyCode, event.wVirtualScanCode,
                                       static_cast<char16_t>(event.uChar.UnicodeChar),
                                       static_cast<uint32_t>(event.dwControlKeyState)};
        if (!pcKeyOf(keyEvent, key)) continue;
        const uint16_t times = event.wRepeatCount > 0 ? event.wRepeatCount : 1;
        queue_.push(QueuedKey{key, times});
    }
}

bool WindowsConsole::readKey(Key& key) {
    for (;;) {
        if (resizePending_) {
            resizePending_ = false;
            key = Key{SCAN_RESIZE, 0};
            return true;
        }
        if (!queue_.empty()) {
            QueuedKey& next = queue_.oldest();
            key = next.key;
            if (--next.count == 0) queue_.drop();
            return true;
        }
        if (closed_ || !open_) return false;
        // Keys typed ahead are taken at once; the console is brought up to
        // date only when the viewer is about to wait.
        takeEvents(false);
        if (!queue_.empty()) continue;
        refresh();
        takeEvents(true);
    }
}

bool WindowsConsole::writeFile(FileHandle handle, const uint8_t* bytes, uint32_t length) {
    const bool written = HostedConsole::writeFile(handle, bytes, length);
    if (windowsFiles_.isDevice(handle)) shownValid_ = false;
    return written;
}

void WindowsConsole::restore(bool forGood) {
    if (activeConsole != this) return;
    EnterCriticalSection(&consoleLock);
    if (!open_) {
        if (!forGood) LeaveCriticalSection(&consoleLock);
        return;
    }
    open_ = false;
    // The input mode first: without window input, resizing the buffer
    // queues no event for the next program to read.
    SetConsoleMode(input_, saved_.inputMode);
    // The old size, with its window moved to the top so that the document,
    // in the first rows, stays in view.
    const SMALL_RECT window{saved_.windowLeft, 0, saved_.windowRight,
                            static_cast<int16_t>(saved_.windowBottom - saved_.windowTop)};
    if (originRow_ == 0 && originColumn_ == 0)
        resizeBuffer(output_, COORD{saved_.bufferWidth, saved_.bufferHeight}, window);
    SetConsoleTextAttribute(output_, saved_.attributes);
    const CONSOLE_CURSOR_INFO cursor{saved_.cursorSize, saved_.cursorVisible ? TRUE : FALSE};
    SetConsoleCursorInfo(output_, &cursor);
    // The cursor on the document's last row (or the buffer's, if shorter).
    int16_t cursorRow = static_cast<int16_t>(originRow_ + screen_.rows() - 1);
    if (cursorRow >= saved_.bufferHeight) cursorRow = static_cast<int16_t>(saved_.bufferHeight - 1);
    SetConsoleCursorPosition(output_, COORD{originColumn_, cursorRow});
    if (forGood) return;  // the lock stays taken: the process is ending
    SetConsoleCtrlHandler(onControlEvent, FALSE);
    SetUnhandledExceptionFilter(previousCrashFilter);
    CloseHandle(input_);
    input_ = nullptr;
    activeConsole = nullptr;
    LeaveCriticalSection(&consoleLock);
}

void WindowsConsole::terminate() {
    if (!open_) return;
    refresh();
    restore(false);
}

}  // namespace selfdoc
