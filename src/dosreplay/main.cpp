// dosreplay: runs a selfdoc DOS executable in an emulated PC with a key
// script and prints the screen as it stands afterwards, exactly as
// `selfdoc replay` prints the host viewer's screen.
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "console/key_names.h"
#include "console/replay_options.h"
#include "console/screen_dump.h"
#include "dos_machine.h"
#include "dos_names.h"
#include "posix/read_file.h"
#include "posix/standard_output.h"
#include "text/number_text.h"

namespace {

// REPLAY_OPTIONS_HELP is joined in by the compiler as one more piece of the literal, so it has to
// stay a macro for a string literal. The defaults quoted here, 0xF6 and 5, are copies of the
// initial values in RunOptions, and the ranges are enforced by takeNumberOption; a change there
// needs the same change here.
const char HELP[] =
    "usage: dosreplay NAME.EXE [--keys SCRIPT] [--screen text|attr|ansi] [--cursor]\n"
    "\n"
    "Runs the DOS executable NAME.EXE, made by selfdoc build --dos, in an emulated\n"
    "PC with the keys of SCRIPT, on a 25 x 80 screen in memory, and prints the\n"
    "screen as it stands when the program ends or the keys run out.\n"
    "\n" REPLAY_OPTIONS_HELP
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
    "  --dos-version N   the major DOS version function 30h answers (default 5)\n"
    "\n"
    "The working directory is drive C:, its root and current folder: T writes\n"
    "files there. Names are read as DOS reads them: \\ or / between folders, C: or\n"
    "no drive, case-blind, the characters DOS refuses in names refused (\"Path not\n"
    "found\"). LPT1 to LPT3 and PRN add what is printed to a file of the printer's\n"
    "name there; NUL takes it. Not modelled: drives but C:, 8.3 cuts of names.\n"
    "Exit status: 0 after a run, 1 for an executable it refuses or that fails in\n"
    "the emulator, 2 for a usage error. The manual page: man dosreplay.\n";

// Far above the size of any executable selfdoc makes (one 64 KiB segment
// and its header), so that an endless source is refused at once.
constexpr size_t EXECUTABLE_SIZE_LIMIT = 1 << 20;

// Answers the status as well as printing, so that a caller can report and leave in one return
// statement.
int usage(const std::string& message) {
    std::cerr << "dosreplay: " << message << " (see dosreplay --help)\n";
    return 2;
}

// A number option's value: decimal, or hexadecimal after "0x", within
// `largest`; no sign, nothing after the digits.
std::optional<unsigned long long> readNumber(const std::string& text, unsigned long long largest) {
    // strtoull would itself skip leading blanks and accept a sign, turning "-1" into a huge
    // number; asking for a digit first keeps both out, and the empty text too.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return std::nullopt;
    // strtoull sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would look like a failure.
    errno = 0;
    char* end = nullptr;
    // Base 0 lets the prefix choose: "0xF6" and "246" both give 246.
    const unsigned long long number = std::strtoull(text.c_str(), &end, 0);
    // `end` must have reached the end of the text: "12k" stops at the "k", and a bare "0x" is read
    // as 0 and stops at the "x", so both are refused.
    if (errno != 0 || end != text.c_str() + text.size() || number > largest) return std::nullopt;
    return number;
}

// The bytes of the executable at `path`; nothing, reported, when it
// cannot be read.
std::optional<std::vector<uint8_t>> readExecutable(const std::string& path) {
    std::vector<uint8_t> bytes;
    const selfdoc::ReadOutcome outcome = selfdoc::readFileInPieces(
        path.c_str(), EXECUTABLE_SIZE_LIMIT,
        [](void* into, const char* piece, size_t length) {
            // The lambda captures nothing; the vector reaches it through the untyped pointer given
            // as the last argument, so this cast must name the exact type of `bytes`.
            auto& all = *static_cast<std::vector<uint8_t>*>(into);
            all.insert(all.end(), piece, piece + length);
        },
        &bytes);
    if (outcome.ok()) return bytes;
    std::cerr << "dosreplay: cannot read " << path << ": ";
    // The two flags are asked first; the error number is put into words only when neither of them
    // explains the failure.
    if (outcome.directory)
        std::cerr << "it is a directory";
    else if (outcome.tooLarge)
        std::cerr << "more than " << selfdoc::withSeparators(EXECUTABLE_SIZE_LIMIT)
                  << " bytes, far larger than any DOS executable selfdoc makes";
    else
        std::cerr << std::strerror(outcome.error);
    std::cerr << "\n";
    return std::nullopt;
}

// What the command line asks for.
struct Request {
    // Empty until a name is given, which is how a missing name and a second one are both noticed.
    std::optional<std::string> program;
    std::string script;
    selfdoc::DumpForm form = selfdoc::DumpForm::text;
    bool showCursor = false;
    bool eachKey = false;
    bool showStack = false;
    // Filled in two stages: the number options while the command line is read, then the keys, the
    // program's name and the key callback in run().
    selfdoc::dosreplay::RunOptions options;
};

// Takes the value `text` of --disk-free, --fill or --dos-version into
// `options`; answers the usage error of a value out of its range.
std::optional<std::string> takeNumberOption(const std::string& option, const std::string& text,
                                            selfdoc::dosreplay::RunOptions& options) {
    // Two flags tell three options apart: whatever is neither of these is handled as --disk-free,
    // so a further option sent here needs its own case in each choice below.
    const bool fill = option == "--fill";
    const bool version = option == "--dos-version";
    const std::optional<unsigned long long> number =
        readNumber(text, fill      ? 0xFF
                         : version ? 9
                                   : std::numeric_limits<uint64_t>::max());
    // readNumber checks only the upper bound, so the lowest version is checked here:
    // "--dos-version 1" parses and is still refused. `!number` comes first because the second test
    // dereferences it.
    if (!number || (version && *number < 2))
        return option + ": '" + text + "' is not " +
               (fill      ? "a byte value (0 to 255)"
                : version ? "a DOS version (2 to 9)"
                          : "a byte count (0 to " +
                                std::to_string(std::numeric_limits<uint64_t>::max()) + ")");
    // The casts lose nothing, as the values were held to 255 and 9 above.
    if (fill)
        options.fill = static_cast<uint8_t>(*number);
    else if (version)
        options.dosVersion = static_cast<uint8_t>(*number);
    else
        options.diskFree = *number;
    return std::nullopt;
}

// Reads the command line into `request`. Answers the exit status when
// that is all there is to do (the help printed, a usage error reported),
// else nothing.
std::optional<int> readCommandLine(int argc, char** argv, Request& request) {
    using selfdoc::DumpForm;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Takes the next argument whatever it looks like, so "--keys --cursor" makes "--cursor"
        // the script. Advancing `i` keeps the loop from reading the value again as an option.
        const auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        if (argument == "--help" || argument == "-h") {
            std::cout << HELP;
            // A status of 0 is still a value, unlike the empty answer that tells replay() to go on
            // and run.
            return 0;
        }
        if (argument == "--keys") {
            if (!value(request.script)) return usage("--keys needs a SCRIPT");
        } else if (argument == "--screen") {
            std::string name;
            if (!value(name)) return usage("--screen needs a FORM");
            if (name == "text") {
                request.form = DumpForm::text;
            } else if (name == "attr") {
                request.form = DumpForm::attr;
            } else if (name == "ansi") {
                request.form = DumpForm::ansi;
            } else if (name == "cells") {
                request.form = DumpForm::cells;
            } else {
                return usage("unknown screen form '" + name + "' (use text, attr, ansi or cells)");
            }
        } else if (argument == "--cursor") {
            request.showCursor = true;
        } else if (argument == "--each-key") {
            request.eachKey = true;
        } else if (argument == "--stack-depth") {
            request.showStack = true;
        } else if (argument == "--disk-free" || argument == "--fill" ||
                   argument == "--dos-version") {
            std::string text;
            if (!value(text)) return usage(argument + " needs a number");
            if (const std::optional<std::string> problem =
                    takeNumberOption(argument, text, request.options))
                return usage(*problem);
        } else if (argument.size() > 1 && argument[0] == '-') {
            return usage("unknown option '" + argument + "'");
        } else if (request.program) {
            return usage("more than one NAME.EXE given");
        } else {
            // A lone "-" and an empty argument also arrive here and are taken as the program's
            // name.
            request.program = argument;
        }
    }
    // Checked only after the loop, since the name may stand before, between or after the options.
    if (!request.program) return usage("no NAME.EXE given");
    return std::nullopt;
}

// Runs the program the request names and prints its screens.
int run(Request& request) {
    using namespace selfdoc;
    dosreplay::RunOptions& options = request.options;
    std::string error;
    // The script is parsed before the executable is read, so a mistake in it gives status 2 even
    // when the file is missing.
    if (!parseKeyScript(request.script, options.keys, error)) return usage("--keys: " + error);
    const std::optional<std::vector<uint8_t>> read = readExecutable(*request.program);
    if (!read) return 1;
    const std::vector<uint8_t>& bytes = *read;
    options.programName = dosreplay::dosProgramName(*request.program, options.directory);
    const auto dump = [&](const ScreenBuffer& screen) {
        std::cout << dumpScreen(screen, request.form);
        if (request.showCursor) std::cout << dumpCursor(screen);
    };
    // The callback refers to locals of this function but is stored in the caller's request, so it
    // must not be called once run() has returned.
    if (request.eachKey)
        options.onKeyWait = [&](const ScreenBuffer& screen, size_t keysRead) {
            // With a script of two keys and a program that keeps asking, the headings are key 0,
            // key 1 and key 2, the last printed just before the run stops for want of keys.
            std::cout << "--- key " << keysRead << "\n";
            dump(screen);
        };
    const dosreplay::RunResult result = dosreplay::runExecutable(bytes, options);
    // Running out of keys is a normal end, like termination, and goes on to the final screen.
    // After a failure the screens already printed by --each-key stand, with no "--- end" line
    // after them.
    if (result.end == dosreplay::RunEnd::failed) {
        std::cerr << "dosreplay: " << *request.program << ": " << result.error << "\n";
        return 1;
    }
    if (request.eachKey) std::cout << "--- end\n";
    dump(result.screen);
    if (request.showStack) std::cout << "stack " << result.stackDepth << "\n";
    return 0;
}

int replay(int argc, char** argv) {
    Request request;
    if (const std::optional<int> status = readCommandLine(argc, argv, request)) return *status;
    return run(request);
}

}  // namespace

int main(int argc, char** argv) {
    // Declared outside the try block so that finish() can still be called after an exception.
    selfdoc::StandardOutput output;
    // Starts as a failure, so the handlers below need only report.
    int status = 1;
    try {
        // std::bad_alloc derives from std::exception, so its handler has to come first to be
        // reached.
        status = replay(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << "dosreplay: out of memory\n";
    } catch (const std::exception& error) {
        std::cerr << "dosreplay: unexpected failure: " << error.what() << "\n";
    } catch (...) {
        std::cerr << "dosreplay: unexpected failure\n";
    }
    // Asked last, so that a write error is reported whichever way the run ended.
    if (const int error = output.finish()) {
        std::cerr << "dosreplay: cannot write to standard output: " << std::strerror(error) << "\n";
        // Only a success is turned into 1; a usage error keeps its 2.
        if (status == 0) status = 1;
    }
    return status;
}
