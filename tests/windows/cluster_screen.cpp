// A Windows test tool: draws grapheme clusters through the Windows
// viewer's console (WindowsConsole::writeCluster), gives the console back
// as the viewer does when it ends, and reads the console's buffer back.
//
//   cluster_screen.exe CLUSTERS REPORT
//
// CLUSTERS is UTF-8, one screen row a line from row 0, each cluster as its
// width in cells, a colon and its bytes, clusters separated by a tab
// ("2:中<TAB>1:a"). REPORT gets one line a row: the row's 80 console cells as
// ReadConsoleOutputW gives them, "UNIT/ATTRIBUTES" in hexadecimal,
// separated by spaces.
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <string>
#include <vector>

#include "windows/windows_console.h"
#include "windows/windows_files.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: cluster_screen.exe CLUSTERS REPORT\n");
        return 2;
    }
    FILE* in = _wfopen(argv[1], L"rb");
    if (in == nullptr) return 2;
    std::vector<std::string> lines(1);
    for (int c; (c = fgetc(in)) != EOF;) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += static_cast<char>(c);
    }
    fclose(in);
    if (lines.back().empty()) lines.pop_back();

    selfdoc::WindowsFiles files;
    selfdoc::WindowsConsole console(files);
    char problem[160];
    if (!console.open(problem, sizeof problem - 1)) {
        fprintf(stderr, "cluster_screen: %s\n", problem);
        return 1;
    }
    for (size_t row = 0; row < lines.size() && row < selfdoc::SCREEN_ROWS; ++row) {
        uint8_t column = 0;
        size_t at = 0;
        const std::string& line = lines[row];
        while (at + 2 <= line.size()) {
            const uint8_t width = static_cast<uint8_t>(line[at] - '0');
            size_t end = line.find('\t', at + 2);
            if (end == std::string::npos) end = line.size();
            console.setCursor(static_cast<uint8_t>(row), column);
            console.writeCluster(reinterpret_cast<const uint8_t*>(line.data() + at + 2),
                                 static_cast<uint8_t>(end - at - 2), width, 0x1E);
            column = static_cast<uint8_t>(column + width);
            at = end + 1;
        }
    }
    console.terminate();  // brings the console up to date and gives it back

    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    FILE* report = _wfopen(argv[2], L"w");
    if (report == nullptr) return 2;
    for (size_t row = 0; row < lines.size(); ++row) {
        CHAR_INFO cells[selfdoc::SCREEN_COLUMNS];
        SMALL_RECT region{0, static_cast<SHORT>(row), selfdoc::SCREEN_COLUMNS - 1,
                          static_cast<SHORT>(row)};
        if (!ReadConsoleOutputW(output, cells, COORD{selfdoc::SCREEN_COLUMNS, 1}, COORD{0, 0},
                                &region)) {
            fprintf(report, "ReadConsoleOutputW failed: %lu\n", GetLastError());
            break;
        }
        for (int column = 0; column < selfdoc::SCREEN_COLUMNS; ++column)
            fprintf(report, "%s%04X/%04X", column > 0 ? " " : "",
                    static_cast<unsigned>(cells[column].Char.UnicodeChar),
                    static_cast<unsigned>(cells[column].Attributes));
        fprintf(report, "\n");
    }
    fclose(report);
    return 0;
}
