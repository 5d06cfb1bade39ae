// selfdoc replay: runs a document on the in-memory console with a key
// script and prints the screen as it stands afterwards.
#include <iostream>

#include "console/key_names.h"
#include "console/memory_console.h"
#include "console/replay_options.h"
#include "console/screen_dump.h"
#include "tool/command_line.h"
#include "tool/commands.h"
#include "viewer/viewer.h"

namespace selfdoc::tool {

const char REPLAY_HELP[] =
    "usage: selfdoc replay DOCUMENT [--keys SCRIPT] [--screen text|attr|ansi]\n"
    "                      [--cursor] [--banner TEXT] [--encoding utf-8|cp437]\n"
    "\n"
    "Runs the viewer on DOCUMENT (- for standard input) with the keys of SCRIPT,\n"
    "on a screen in memory, and prints the screen as it stands when the viewer\n"
    "quits or the keys run out.\n"
    "\n" REPLAY_OPTIONS_HELP
    "  --banner TEXT     the header's banner line (default: the file's name, stdin\n"
    "                    for standard input); always UTF-8\n"
    "  --encoding ENC    utf-8 (default) or cp437: how DOCUMENT is written\n"
    "\n"
    "Files written with T are created relative to the working directory.\n"
    "Exit status: 0 after a run, 1 for a document it refuses, 2 for a usage error.\n";

int runReplay(Arguments& arguments) {
    std::string script;
    DumpForm form = DumpForm::text;
    bool showCursor = false;
    DocumentOptions options;
    const std::optional<std::string> document =
        readCommandLine(arguments, REPLAY_HELP, [&](const std::string& option) {
            if (option == "--keys") {
                script = arguments.value(option);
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
            } else {
                return takeDocumentOption(option, arguments, options);
            }
            return true;
        });
    if (!document) return EXIT_OK;
    std::vector<Key> keys;
    std::string error;
    if (!parseKeyScript(script, keys, error)) throw UsageError{"replay: --keys: " + error};

    std::optional<LoadedDocument> loaded = loadDocument(*document, options);
    if (!loaded) return EXIT_DOCUMENT;
    const DocumentImage image(loaded->image.data());
    // As in view: T never writes over the document's source.
    PosixFiles files;
    if (const std::optional<FileIdentity> source = sourceFile(*document))
        files.protectFile(*source);
    MemoryConsole console(files, std::move(keys));
    Viewer viewer(console, image, loaded->header);
    runViewer(viewer);
    std::cout << dumpScreen(console.screen(), form);
    if (showCursor) std::cout << dumpCursor(console.screen());
    return EXIT_OK;
}

}  // namespace selfdoc::tool
