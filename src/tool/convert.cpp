// selfdoc convert: writes a Markdown document in selfdoc's own markup, for
// its author to fine-tune; building either gives the same program.
#include <iostream>

#include "authoring/output_file.h"
#include "tool/command_line.h"
#include "tool/commands.h"
#include "tool/document_source.h"

namespace selfdoc::tool {

const char CONVERT_HELP[] =
    "usage: selfdoc convert DOCUMENT -o OUTPUT [--from markdown|text] [--width N]\n"
    "                       [--strict]\n"
    "\n"
    "Writes DOCUMENT (- for standard input) in selfdoc's markup to OUTPUT (- for\n"
    "standard output): Markdown (NAME.md, NAME.markdown, or --from markdown) laid\n"
    "out as selfdoc build lays it out, and in any document the characters code\n"
    "page 437 lacks in their near forms (-- for an em dash, ... for an ellipsis).\n"
    "selfdoc build of OUTPUT makes the same program as selfdoc build of DOCUMENT.\n"
    "\n"
    "  -o, --output OUTPUT  the text to write; it is replaced only when complete\n"
    "  --from FORMAT        markdown or text, whatever the name says\n"
    "  --width N            the cells Markdown is wrapped to, 20 to 80 (default 78)\n"
    "  --strict             fail on a warning of the conversion: write nothing\n"
    "\n"
    "The conversion's warnings go to standard error, FILE:LINE:COL: warning: ...,\n"
    "at the lines of DOCUMENT; selfdoc check DOCUMENT reports the rest.\n"
    "Exit status: 0 success, 1 a document or file problem, 2 a usage error.\n";

int runConvert(Arguments& arguments) {
    std::optional<std::string> output;
    DocumentOptions options;
    const std::optional<std::string> document =
        readCommandLine(arguments, CONVERT_HELP, [&](const std::string& option) {
            if (option == "-o" || option == "--output") {
                output = arguments.value(option);
            } else if (option == "--strict") {
                options.strict = true;
            } else if (option == "--from" || option == "--width") {
                return takeDocumentOption(option, arguments, options);
            } else {
                return false;
            }
            return true;
        });
    if (!document) return EXIT_OK;
    if (!output)
        throw UsageError{
            "convert: no OUTPUT given (use -o OUTPUT, or -o - for standard "
            "output)"};
    if (output->empty()) throw UsageError{"convert: OUTPUT is an empty name"};
    if (*output != STANDARD_INPUT && isDocumentsFile(*output, *document))
        throw UsageError{"convert: OUTPUT is the DOCUMENT itself; choose another name"};
    // Checked first, as build checks it: a refused OUTPUT costs no work.
    if (*output != STANDARD_INPUT) {
        if (const std::optional<std::string> problem = outputProblem(*output)) {
            reportError(*problem);
            return EXIT_DOCUMENT;
        }
    }

    std::string contents;
    std::string error;
    if (!readFile(*document, contents, error)) {
        reportError(error);
        return EXIT_DOCUMENT;
    }
    const PreparedDocument prepared = prepareDocument(contents, *document, options);
    std::string().swap(contents);  // the prepared text stands for it now
    bool failed = false;
    for (const Finding& finding : prepared.findings) {
        failed = failed || options.strict;
        std::cerr << placeInDocument(*document, finding.line, finding.column)
                  << (finding.severity == Severity::error ? ": error: " : ": warning: ")
                  << finding.message << "\n";
    }
    if (failed) {
        reportError("convert: " + std::to_string(prepared.findings.size()) +
                    (prepared.findings.size() == 1 ? " warning" : " warnings") +
                    " with --strict; " + *output + " not written");
        return EXIT_DOCUMENT;
    }
    if (*output == STANDARD_INPUT) {
        std::cout << prepared.markup;
        return EXIT_OK;
    }
    if (!replaceFile(*output, std::vector<uint8_t>(prepared.markup.begin(), prepared.markup.end()),
                     false, error)) {
        reportError(error);
        return EXIT_DOCUMENT;
    }
    return EXIT_OK;
}

}  // namespace selfdoc::tool
