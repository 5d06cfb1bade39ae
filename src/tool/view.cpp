// selfdoc view: shows a document in the terminal viewer at once.
#include <iostream>

#include "terminal/show_document.h"
#include "tool/command_line.h"
#include "tool/commands.h"

namespace selfdoc::tool {

const char VIEW_HELP[] =
    "usage: selfdoc view DOCUMENT [--banner TEXT] [--from markdown|text] [--width N]\n"
    "                    [--encoding utf-8|cp437]\n"
    "\n"
    "Shows DOCUMENT in the 80 x 25 viewer in this terminal, as its standalone\n"
    "executable would. A terminal of 24 rows shows all but the header line; a\n"
    "smaller one gets a notice until it is made larger. Esc quits and leaves the\n"
    "document on the terminal. When standard output is not a terminal, the\n"
    "document is written there as plain text instead (markup hidden, UTF-8).\n"
    "A DOCUMENT of - is standard input; the keys still come from the terminal.\n"
    "\n"
    "  --banner TEXT     the header's banner line (default: the file's name, stdin\n"
    "                    for standard input); always UTF-8\n"
    "  --from FORMAT     markdown or text (selfdoc's markup); by default a DOCUMENT\n"
    "                    named NAME.md or NAME.markdown is Markdown\n"
    "  --width N         the cells Markdown is wrapped to, 20 to 80 (default 78)\n"
    "  --encoding ENC    utf-8 (default) or cp437: how DOCUMENT is written\n"
    "\n"
    "Files written with T are created relative to the working directory.\n"
    "Exit status: 0 after Quit, 1 for a document it refuses or no terminal to\n"
    "read keys from, 2 for a usage error.\n";

// Each stage needs the one before it: the options are collected, the document is loaded with them,
// and the viewer gets the resulting image.
int runView(Arguments& arguments) {
    DocumentOptions options;
    // The callback fills options while the line is being read, so they are complete only once this
    // call returns.
    const std::optional<std::string> document = readCommandLine(
        arguments, VIEW_HELP,
        [&](const std::string& option) { return takeDocumentOption(option, arguments, options); });
    // An empty answer ends the command with success before anything is loaded.
    if (!document) return EXIT_OK;
    const std::optional<LoadedDocument> loaded = loadDocument(*document, options);
    if (!loaded) return EXIT_DOCUMENT;
    // Sends out what std::cout still buffers before showDocument starts writing.
    std::cout.flush();
    // Built from a bare pointer into loaded, which has to stay alive as long as the image is used.
    const DocumentImage image(loaded->image.data());
    // T must not turn the author's source into the stored text.
    const std::optional<FileIdentity> source = sourceFile(*document);
    // A null pointer stands for a document without a source identity. Otherwise the pointer is to
    // a local and holds only until this function returns. Any nonzero result becomes
    // EXIT_DOCUMENT.
    return showDocument(image, loaded->header, "selfdoc", source ? &*source : nullptr) == 0
               ? EXIT_OK
               : EXIT_DOCUMENT;
}

}  // namespace selfdoc::tool
