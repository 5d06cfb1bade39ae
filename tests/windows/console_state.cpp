// A Windows test tool: runs a program in this console and records the
// console's state before and after it, so that a test can see whether the
// program gave the console back as it found it.
//
//   console_state.exe REPORT PROGRAM [SIGNAL-FILE]
//
// It first sets a state unlike the one wine starts with (a screen buffer
// taller than the window, other colours, a half-height cursor, line input
// without echo), so that a program which puts back a state of its own
// rather than the one it found is caught. REPORT gets the lines
// "before: STATE", then one "LABEL: STATE" for each "describe" below,
// "after: STATE" and "exit: CODE" (hexadecimal). Ctrl+C and Ctrl+Break do
// not end this tool: it waits for the program and reports.
//
// Each time SIGNAL-FILE appears, the tool reads its one line, removes the
// file and does what the line says, to the program or to its console:
// - "ctrl-c": the Ctrl+C event with GenerateConsoleCtrlEvent, in every
//   process of the console, as the console does when Ctrl+C is typed;
// - "ctrl-break", "close" (the window's close button): the event as
//   Windows delivers any control event, with a thread of the program's own
//   that runs CtrlRoutine (the one of KERNELBASE, loaded at the same
//   address in every process);
// - "crash": a thread of the program's that jumps to an address where
//   nothing is, a fault nothing in the program handles;
// - "key VK SCAN REPEAT" (decimal): a key-down event of that virtual-key
//   code and scan code with that repeat count (an extended key when VK is
//   an arrow, Home, End, PgUp or PgDn), then its key-up, written into the
//   console's input as a keyboard would queue them;
// - "wheel DELTA": a mouse event of the vertical wheel turned by DELTA
//   (120 a notch, forward positive), at the console's top left;
// - "resize WIDTH HEIGHT": the screen buffer resized, as another program
//   or the user may resize it;
// - "window WIDTH HEIGHT": the window made that size and the buffer with
//   it, as a user's resize of the window does with wrapping on;
// - "describe LABEL": the console's state of the moment into REPORT.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

namespace {

BOOL WINAPI keepRunning(DWORD) { return TRUE; }

void describe(FILE* out, const char* label, HANDLE input, HANDLE output) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    CONSOLE_CURSOR_INFO cursor{};
    DWORD inputMode = 0;
    GetConsoleScreenBufferInfo(output, &info);
    GetConsoleCursorInfo(output, &cursor);
    GetConsoleMode(input, &inputMode);
    fprintf(out,
            "%s: buffer %dx%d window %d,%d-%d,%d attributes %02x cursor %lu %s input mode %lx\n",
            label, info.dwSize.X, info.dwSize.Y, info.srWindow.Left, info.srWindow.Top,
            info.srWindow.Right, info.srWindow.Bottom, info.wAttributes, cursor.dwSize,
            cursor.bVisible ? "shown" : "hidden", inputMode);
}

// Queues a key-down event with `repeat` as its repeat count, and the
// key-up after it.
void queueKey(HANDLE input, WORD virtualKey, WORD scanCode, WORD repeat) {
    INPUT_RECORD records[2]{};
    for (int i = 0; i < 2; ++i) {
        KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
        records[i].EventType = KEY_EVENT;
        key.bKeyDown = i == 0;
        key.wRepeatCount = i == 0 ? repeat : 1;
        key.wVirtualKeyCode = virtualKey;
        key.wVirtualScanCode = scanCode;
        if (virtualKey >= VK_PRIOR && virtualKey <= VK_DOWN) key.dwControlKeyState = ENHANCED_KEY;
    }
    DWORD written = 0;
    WriteConsoleInputW(input, records, 2, &written);
}

// Queues a turn of the vertical wheel by `delta`: the high word of the
// button state, as Windows reports it.
void queueWheel(HANDLE input, long delta) {
    INPUT_RECORD record{};
    record.EventType = MOUSE_EVENT;
    MOUSE_EVENT_RECORD& mouse = record.Event.MouseEvent;
    mouse.dwButtonState = static_cast<DWORD>(static_cast<WORD>(static_cast<SHORT>(delta))) << 16;
    mouse.dwEventFlags = MOUSE_WHEELED;
    DWORD written = 0;
    WriteConsoleInputW(input, &record, 1, &written);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3 && argc != 4) {
        fprintf(stderr, "usage: console_state.exe REPORT PROGRAM [SIGNAL-FILE]\n");
        return 2;
    }
    SetConsoleCtrlHandler(keepRunning, TRUE);
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);

    SetConsoleScreenBufferSize(output, COORD{80, 40});
    SetConsoleTextAttribute(output, 0x1E);
    const CONSOLE_CURSOR_INFO halfCursor{50, TRUE};
    SetConsoleCursorInfo(output, &halfCursor);
    SetConsoleMode(input, ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT);

    FILE* report = _wfopen(argv[1], L"w");
    if (report == nullptr) {
        fprintf(stderr, "console_state.exe: cannot write the report\n");
        return 2;
    }
    describe(report, "before", input, output);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(argv[2], nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        fprintf(report, "cannot start the program: error %lu\n", GetLastError());
        fclose(report);
        return 1;
    }
    HANDLE consoleInput =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    while (WaitForSingleObject(process.hProcess, 20) == WAIT_TIMEOUT) {
        if (argc != 4) continue;
        FILE* signal = _wfopen(argv[3], L"r");
        if (signal == nullptr) continue;
        char name[64] = {};
        fgets(name, sizeof name, signal);
        fclose(signal);
        DeleteFileW(argv[3]);
        char* end = strchr(name, '\n');
        if (end != nullptr) *end = 0;
        if (strncmp(name, "key ", 4) == 0) {
            char* rest = name + 4;
            const long virtualKey = strtol(rest, &rest, 10);
            const long scanCode = strtol(rest, &rest, 10);
            const long repeat = strtol(rest, &rest, 10);
            queueKey(consoleInput, static_cast<WORD>(virtualKey), static_cast<WORD>(scanCode),
                     static_cast<WORD>(repeat));
            continue;
        }
        if (strncmp(name, "wheel ", 6) == 0) {
            queueWheel(consoleInput, strtol(name + 6, nullptr, 10));
            continue;
        }
        if (strncmp(name, "resize ", 7) == 0) {
            char* rest = name + 7;
            const long width = strtol(rest, &rest, 10);
            const long height = strtol(rest, &rest, 10);
            if (!SetConsoleScreenBufferSize(
                    output, COORD{static_cast<SHORT>(width), static_cast<SHORT>(height)}))
                fprintf(report, "cannot resize the buffer: error %lu\n", GetLastError());
            continue;
        }
        if (strncmp(name, "window ", 7) == 0) {
            char* rest = name + 7;
            const SHORT width = static_cast<SHORT>(strtol(rest, &rest, 10));
            const SHORT height = static_cast<SHORT>(strtol(rest, &rest, 10));
            const SMALL_RECT window{0, 0, static_cast<SHORT>(width - 1),
                                    static_cast<SHORT>(height - 1)};
            if (!SetConsoleWindowInfo(output, TRUE, &window) ||
                !SetConsoleScreenBufferSize(output, COORD{width, height}))
                fprintf(report, "cannot resize the window: error %lu\n", GetLastError());
            continue;
        }
        if (strncmp(name, "describe ", 9) == 0) {
            describe(report, name + 9, input, output);
            fflush(report);
            continue;
        }
        if (strncmp(name, "ctrl-c", 6) == 0) {
            if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0))
                fprintf(report, "cannot raise Ctrl+C: error %lu\n", GetLastError());
            continue;
        }
        const DWORD event = strncmp(name, "close", 5) == 0 ? CTRL_CLOSE_EVENT : CTRL_BREAK_EVENT;
        auto* routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"kernelbase.dll"), "CtrlRoutine")));
        if (strncmp(name, "crash", 5) == 0)
            routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(static_cast<ULONG_PTR>(0x10));
        HANDLE thread =
            routine == nullptr
                ? nullptr
                : CreateRemoteThread(process.hProcess, nullptr, 0, routine,
                                     reinterpret_cast<void*>(static_cast<ULONG_PTR>(event)), 0,
                                     nullptr);
        if (thread == nullptr)
            fprintf(report, "cannot raise event %lu: error %lu\n", event, GetLastError());
        else
            CloseHandle(thread);
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    describe(report, "after", input, output);
    fprintf(report, "exit: %lx\n", code);
    fclose(report);
    return 0;
}
