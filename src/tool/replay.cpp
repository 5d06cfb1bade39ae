// selfdoc replay: runs a document on the in-memory console with a key
// script and prints the screen as it stands afterwards.
#include <iostream>
#include <memory>

#include "console/key_names.h"
#include "console/memory_console.h"
#include "console/replay_options.h"
#include "console/screen_dump.h"
#include "tool/command_line.h"
#include "tool/commands.h"
#include "viewer/viewer.h"

namespace selfdoc::tool {

namespace {
// A script of a million keys and more: far past any test, yet bounded.
constexpr size_t KEY_SCRIPT_SIZE_LIMIT = 64u << 20;

// The defaults are what a replay without --size runs on. A byte for each side is enough for the
// largest size the help names, 255x100.
struct ScreenSize {
    uint8_t columns = SCREEN_COLUMNS;
    uint8_t rows = SCREEN_ROWS;
};

// "COLSxROWS", each a decimal number within the screen's bounds.
ScreenSize parseScreenSize(const std::string& text) {
    // Builds the error without throwing it, so each place that refuses the text says throw itself
    // and all of them give the same message.
    const auto fail = [&]() {
        return UsageError{"replay: --size '" + text + "': want COLSxROWS, 80x25 up to " +
                          std::to_string(MAX_SCREEN_COLUMNS) + "x" +
                          std::to_string(MAX_SCREEN_ROWS) + " (120x40, say)"};
    };
    // Splits at the first small x. "120X40" has none and is refused; "80x25x3" leaves "25x3" for
    // the rows, which the digit test refuses.
    const size_t times = text.find('x');
    if (times == std::string::npos) throw fail();
    const auto number = [&](const std::string& digits, int least, int most) {
        // Three digits at most keep std::stoi from overflowing, and the digit test refuses the
        // signs and spaces it would accept. The range is checked afterwards: "079" passes here and
        // fails as 79, below the 80 columns required.
        if (digits.empty() || digits.size() > 3 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            throw fail();
        const int value = std::stoi(digits);
        if (value < least || value > most) throw fail();
        return static_cast<uint8_t>(value);
    };
    ScreenSize size;
    size.columns = number(text.substr(0, times), SCREEN_COLUMNS, MAX_SCREEN_COLUMNS);
    size.rows = number(text.substr(times + 1), SCREEN_ROWS, MAX_SCREEN_ROWS);
    return size;
}
}  // namespace

const char REPLAY_HELP[] =
    "usage: selfdoc replay DOCUMENT [--keys SCRIPT | --keys-file FILE]\n"
    "                      [--screen text|attr|ansi] [--cursor] [--size COLSxROWS]\n"
    "                      [--banner TEXT]\n"
    "                      [--from markdown|text] [--width N]\n"
    "                      [--encoding utf-8|cp437]\n"
    "\n"
    "Runs the viewer on DOCUMENT (- for standard input) with the keys of SCRIPT,\n"
    "on a screen in memory, and prints the screen as it stands when the viewer\n"
    "quits or the keys run out.\n"
    "\n" REPLAY_OPTIONS_HELP
    "  --keys-file FILE  the key script read from FILE (- for standard input), for\n"
    "                    scripts longer than a command line holds\n"
    "  --size COLSxROWS  the screen's size, as a terminal of that size shows it:\n"
    "                    80x25 (default) up to 255x100\n"
    "  --from FORMAT     markdown or text, whatever DOCUMENT's name says\n"
    "  --width N         the cells Markdown is wrapped to, 20 to 80 (default 78)\n"
    "  --banner TEXT     the header's banner line (default: the file's name, stdin\n"
    "                    for standard input); always UTF-8\n"
    "  --encoding ENC    utf-8 (default) or cp437: how DOCUMENT is written\n"
    "\n"
    "Files written with T are created relative to the working directory.\n"
    "Exit status: 0 after a run, 1 for a document it refuses, 2 for a usage error.\n";

// Everything that can be refused about the command line and the key script is settled before the
// document is loaded, so a bad script is reported even when the document is bad too.
int runReplay(Arguments& arguments) {
    std::string script;
    std::optional<std::string> keysFile;
    bool keysGiven = false;
    DumpForm form = DumpForm::text;
    bool showCursor = false;
    ScreenSize size;
    DocumentOptions options;
    const std::optional<std::string> document =
        readCommandLine(arguments, REPLAY_HELP, [&](const std::string& option) {
            if (option == "--keys") {
                // Each of the two options looks for the other, so the pair is refused in either
                // order. keysGiven is kept apart from script because --keys with an empty text
                // still counts as given. The same option given twice is accepted, and the last one
                // wins.
                if (keysFile) throw UsageError{"replay: --keys and --keys-file both given"};
                script = arguments.value(option);
                keysGiven = true;
            } else if (option == "--keys-file") {
                if (keysGiven) throw UsageError{"replay: --keys and --keys-file both given"};
                keysFile = arguments.value(option);
            } else if (option == "--screen") {
                const std::string name = arguments.value(option);
                if (name == "text")
                    form = DumpForm::text;
                else if (name == "attr")
                    form = DumpForm::attr;
                else if (name == "ansi")
                    form = DumpForm::ansi;
                else
                    throw UsageError{"replay: unknown screen form '" + name +
                                     "' (use text, attr or ansi)"};
            } else if (option == "--cursor") {
                showCursor = true;
            } else if (option == "--size") {
                size = parseScreenSize(arguments.value(option));
            } else {
                // Options that are not replay's own go to the parser for document options, and its
                // answer, whether it took the option, is passed on unchanged.
                return takeDocumentOption(option, arguments, options);
            }
            return true;
        });
    if (!document) return EXIT_OK;
    std::vector<Key> keys;
    std::string error;
    if (keysFile) {
        // This waits until the whole command line is read, since the document and --keys-file must
        // both be known to be compared.
        if (*keysFile == STANDARD_INPUT && *document == STANDARD_INPUT)
            throw UsageError{
                "replay: standard input (-) given as both DOCUMENT and --keys-file; it can be "
                "read only once"};
        // The file's text lands in the same variable --keys fills, so one parse below serves both.
        // A file that cannot be read ends with EXIT_DOCUMENT, while a script that does not parse
        // is a usage error.
        if (!readFile(*keysFile, script, error, KEY_SCRIPT_SIZE_LIMIT, "a key script")) {
            reportError("replay: --keys-file: " + error);
            return EXIT_DOCUMENT;
        }
    }
    if (!parseKeyScript(script, keys, error))
        throw UsageError{
            std::string("replay: ") +
            (keysFile ? "--keys-file " + documentName(*keysFile) : std::string("--keys")) + ": " +
            error};

    std::optional<LoadedDocument> loaded = loadDocument(*document, options);
    if (!loaded) return EXIT_DOCUMENT;
    // The image is made from a pointer into loaded, which therefore has to stay alive and
    // unchanged until the run is over.
    const DocumentImage image(loaded->image.data());
    // As in view: T never writes over the document's source.
    PosixFiles files;
    if (const std::optional<FileIdentity> source = sourceFile(*document))
        files.protectFile(*source);
    // Fixed storage of the largest screen: too large for the stack.
    auto console = std::make_unique<MemoryConsole>(files, std::move(keys));
    // Rows come first here, though --size gives columns first: 120x40 becomes the call (40, 120).
    // The size is set before the viewer is made on this console.
    console->setScreenSize(size.rows, size.columns);
    Viewer viewer(*console, image, loaded->header);
    runViewer(viewer);
    // The screen is printed once, after the run. A failed write is not looked for here: main finds
    // it when it finishes standard output and turns success into a failure.
    std::cout << dumpScreen(console->screen(), form);
    if (showCursor) std::cout << dumpCursor(console->screen());
    return EXIT_OK;
}

}  // namespace selfdoc::tool
