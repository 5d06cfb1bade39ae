// A Windows test tool: runs a program in this console and records the
// console's state before and after it, so that a test can see whether the
// program gave the console back as it found it.
//
//   console_state.exe REPORT PROGRAM [SIGNAL-FILE]
//
// It first sets a state unlike the one wine starts with (a screen buffer
// taller than the window, other colours, a half-height cursor, line input
// without echo), so that a program which puts back a state of its own
// rather than the one it found is caught. REPORT gets three lines:
// "before: STATE", "after: STATE", "exit: CODE" (hexadecimal). Ctrl+C and
// Ctrl+Break do not end this tool: it waits for the program and reports.
// Once SIGNAL-FILE exists, the tool raises the console control event it
// names in the program: "ctrl-c" with GenerateConsoleCtrlEvent, in every
// process of the console, as the console does when Ctrl+C is typed;
// "ctrl-break" and "close" (the window's close button) as Windows delivers
// any control event, with a thread of the program's own that runs
// CtrlRoutine (the one of KERNELBASE, loaded at the same address in every
// process); "crash" with a thread of the program's that jumps to an
// address where nothing is, a fault nothing in the program handles.
#include <stdio.h>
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
    bool signalled = argc != 4;
    while (WaitForSingleObject(process.hProcess, 20) == WAIT_TIMEOUT) {
        if (signalled) continue;
        FILE* signal = _wfopen(argv[3], L"r");
        if (signal == nullptr) continue;
        char name[32] = {};
        fgets(name, sizeof name, signal);
        fclose(signal);
        signalled = true;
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
