// dosreplay: runs a selfdoc DOS executable in an emulated PC with a key
// script and prints the screen as it stands afterwards, exactly as
// `selfdoc replay` prints the host viewer's screen.
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "console/key_names.h"
#include "console/replay_options.h"
#include "console/screen_dump.h"
#include "dos_machine.h"

namespace {

// REPLAY_OPTIONS_HELP sits between string literals with no operator, so it must expand to a string
// literal itself for the pieces to join into one array at compile time. An option added to the
// loop in main needs its entry here too.
const char HELP[] =
    "usage: dosreplay NAME.EXE [--keys SCRIPT] [--screen text|attr|ansi] [--cursor]\n"
    "\n"
    "Runs the DOS executable NAME.EXE, made by selfdoc build --dos, in an emulated\n"
    "PC with the keys of SCRIPT, on a 25 x 80 screen in memory, and prints the\n"
    "screen as it stands when the program ends or the keys run out.\n"
    "\n"
    REPLAY_OPTIONS_HELP
    "\n"
    "For tests of the DOS program:\n"
    "  --each-key        print the screen (and cursor) each time the program waits\n"
    "                    for a key, each after a line \"--- key N\" (N keys read so\n"
    "                    far), then the final screen after a line \"--- end\"\n"
    "  --screen cells    25 lines of 80 cells, each 4 hex digits: character, then\n"
    "                    attribute\n"
    "  --stack-depth     add a line \"stack N\": the bytes of the segment's top that\n"
    "                    the stack reached\n"
    "  --disk-free N     the disk takes N more bytes; a longer write stores fewer\n"
    "  --fill BYTE       the value memory above the program holds at start\n"
    "                    (default 0xF6)\n"
    "\n"
    "Files written with T are created relative to the working directory; LPT1 and\n"
    "LPT2 are files of those names there.\n"
    "Exit status: 0 after a run, 1 for an executable it refuses or that fails in\n"
    "the emulator, 2 for a usage error. The manual page: man dosreplay.\n";

// Gives back the exit status so that main can report and leave in one statement. It is for command
// line errors alone: an unreadable file or a failed run prints its own message and returns 1.
int usage(const std::string& message) {
    std::cerr << "dosreplay: " << message << " (see dosreplay --help)\n";
    return 2;
}

}  // namespace

// Checks the whole command line and the key script before opening the executable, so a usage error
// is reported even when the file is missing too. When an option is repeated, the last value
// counts.
int main(int argc, char** argv) {
    using namespace selfdoc;
    // Optional, so that an empty argument still counts as a name given and a second one is
    // refused.
    std::optional<std::string> program;
    std::string script;
    DumpForm form = DumpForm::text;
    bool showCursor = false;
    bool eachKey = false;
    bool showStack = false;
    dosreplay::RunOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Takes the argument after the option and moves i onto it, so the loop's own ++i then
        // steps past it. The value is taken whatever it looks like: in "--keys --cursor" the
        // script is "--cursor". At the end of the line it returns false and changes neither i nor
        // the target.
        const auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        if (argument == "--help" || argument == "-h") {
            std::cout << HELP;
            return 0;
        }
        if (argument == "--keys") {
            if (!value(script)) return usage("--keys needs a SCRIPT");
        } else if (argument == "--screen") {
            std::string name;
            if (!value(name)) return usage("--screen needs a FORM");
            if (name == "text") {
                form = DumpForm::text;
            } else if (name == "attr") {
                form = DumpForm::attr;
            } else if (name == "ansi") {
                form = DumpForm::ansi;
            } else if (name == "cells") {
                form = DumpForm::cells;
            } else {
                return usage("unknown screen form '" + name + "' (use text, attr, ansi or cells)");
            }
        } else if (argument == "--cursor") {
            showCursor = true;
        } else if (argument == "--each-key") {
            eachKey = true;
        } else if (argument == "--stack-depth") {
            showStack = true;
        } else if (argument == "--disk-free" || argument == "--fill") {
            std::string text;
            if (!value(text)) return usage(argument + " needs a number");
            size_t used = 0;
            unsigned long long number = 0;
            try {
                // Base 0 lets the prefix choose the notation: 246, 0xF6 and 0366 all give the same
                // number.
                number = std::stoull(text, &used, 0);
            } catch (const std::exception&) {
                // Text without a number and a number too large both throw; zero characters used
                // marks either one for the check below.
                used = 0;
            }
            // Trailing text is refused as well: for "12k" used is 2 but the size is 3.
            if (used == 0 || used != text.size() || (argument == "--fill" && number > 0xFF))
                return usage(argument + ": '" + text + "' is not " +
                             (argument == "--fill" ? "a byte value" : "a byte count"));
            // The cast loses nothing, as a fill above 0xFF was refused just above.
            if (argument == "--fill") options.fill = static_cast<uint8_t>(number);
            else options.diskFree = number;
        } else if (argument.size() > 1 && argument[0] == '-') {
            // A lone "-" is too short for this branch and is taken as the executable's name.
            return usage("unknown option '" + argument + "'");
        } else if (program) {
            return usage("more than one NAME.EXE given");
        } else {
            program = argument;
        }
    }
    if (!program) return usage("no NAME.EXE given");

    std::string error;
    if (!parseKeyScript(script, options.keys, error)) return usage("--keys: " + error);
    std::ifstream file(*program, std::ios::binary);
    if (!file) {
        std::cerr << "dosreplay: cannot read " << *program << "\n";
        return 1;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    const auto dump = [&](const ScreenBuffer& screen) {
        std::cout << dumpScreen(screen, form);
        if (showCursor) std::cout << dumpCursor(screen);
    };
    // The callback holds dump by reference, so dump has to outlive the run below.
    if (eachKey)
        options.onKeyWait = [&](const ScreenBuffer& screen, size_t keysRead) {
            std::cout << "--- key " << keysRead << "\n";
            dump(screen);
        };
    const dosreplay::RunResult result = dosreplay::runExecutable(bytes, options);
    // With --each-key, screens printed before the failure stay on standard output, but no "---
    // end" line or final screen follows them.
    if (result.end == dosreplay::RunEnd::failed) {
        std::cerr << "dosreplay: " << *program << ": " << result.error << "\n";
        return 1;
    }
    if (eachKey) std::cout << "--- end\n";
    dump(result.screen);
    if (showStack) std::cout << "stack " << result.stackDepth << "\n";
    return 0;
}
